#include "serial/sourcekinds.h"

#include <array>

#include "serial/networksource.h"
#include "serial/serialsource.h"
#include "serial/sourceaddress.h"

namespace zenitrax::serial {
namespace {

Result checknetwork(const std::string &address) { return parsesourceaddress(address); }

std::unique_ptr<ByteSource> makenetwork(const std::string &address, const SourcePlace & /*place*/) {
  return std::make_unique<NetworkSource>(parsesourceaddress(address).value);
}

Result checkdevice(const std::string & /*address*/) { return {}; }

std::unique_ptr<ByteSource> makedevice(const std::string &address, const SourcePlace &place) {
  return std::make_unique<SerialSource>(place.port, place.number, address, place.procroot);
}

constexpr std::array<SourceKind, 3> kSourceKinds{{
    {"gpsd://", "gpsd://HOST[:PORT][/DEVICE]", checknetwork, makenetwork},
    {"tcp://", "tcp://HOST:PORT", checknetwork, makenetwork},
    // Anything else is a device path, the empty one included: its open says
    // that nothing stands behind the number.
    {"", "/dev/ttyUSB0", checkdevice, makedevice},
}};

} // namespace

std::span<const SourceKind> sourcekinds() { return kSourceKinds; }

const SourceKind &sourcekindof(std::string_view address) {
  for (const SourceKind &kind : kSourceKinds)
    if (address.starts_with(kind.scheme)) return kind;
  return kSourceKinds.back();
}

Result checksourceaddress(const std::string &address) { return sourcekindof(address).check(address); }

ValueResult<std::unique_ptr<ByteSource>> makesource(const std::string &address, const SourcePlace &place) {
  const SourceKind &kind = sourcekindof(address);
  if (Result checked = kind.check(address); !checked.ok) return {std::move(checked)};
  ValueResult<std::unique_ptr<ByteSource>> made;
  made.value = kind.make(address, place);
  return made;
}

} // namespace zenitrax::serial
