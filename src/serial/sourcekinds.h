#pragma once
// The one table of source kinds: which byte source an address stands for,
// chosen by how the address begins. A new kind of source is its class
// behind ByteSource and one row here; nothing else learns of it.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/io/result.h"
#include "serial/bytesource.h"
#include "serial/serialport.h"

namespace zenitrax::serial {

// What a source may need from the connection that makes it.
struct SourcePlace {
  SerialPort &port;     // the port logic: its selection (the port box) outlives each source
  int number = 1;       // the port number the address stands behind
  std::string procroot; // where the programs holding a device show, "/proc"
};

struct SourceKind {
  std::string_view scheme; // how its addresses begin; "" takes any text (the last row)
  std::string_view form;   // how such an address reads, for help texts
  // Whether the address is well formed; the message says why not.
  Result (*check)(const std::string &address);
  // The source, not yet opened.
  std::unique_ptr<ByteSource> (*make)(const std::string &address, const SourcePlace &place);
};

// Every kind, the device path last.
std::span<const SourceKind> sourcekinds();
// The row an address belongs to.
const SourceKind &sourcekindof(std::string_view address);

// Whether the address can stand behind a port number: any device path, or a
// well-formed network address.
Result checksourceaddress(const std::string &address);

// The source for an address, not yet opened; the message says why the
// address is not one.
ValueResult<std::unique_ptr<ByteSource>> makesource(const std::string &address, const SourcePlace &place);

} // namespace zenitrax::serial
