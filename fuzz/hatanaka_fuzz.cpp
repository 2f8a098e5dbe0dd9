// A station file as it may arrive, damaged anywhere: gzip, Compact RINEX, or
// both, through the plain-RINEX stage that every reader of station files
// uses. No crash, no undefined behaviour (the differences are 64-bit sums of
// hostile numbers), and the outcome does not depend on how the bytes were
// cut: the file taken whole and taken in small pieces give the same plain
// bytes and the same message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/station/plainstation.h"

namespace {

using namespace zenitrax;

struct Collected final : ByteSink {
  std::string text;
  void bytes(std::string_view chunk) override { text.append(chunk); }
};

struct Outcome {
  std::string text;
  Result result;
};

Outcome plainof(std::string_view file, std::size_t piece) {
  PlainStationBytes plain;
  Collected out;
  for (std::size_t at = 0; at < file.size(); at += piece) plain.take(file.substr(at, piece), out);
  plain.finish(out);
  if (plain.plainbytes() != out.text.size()) std::abort();
  return {std::move(out.text), plain.result()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char *>(data), size);
  const Outcome whole = plainof(file, file.size() + 1);
  // The piece size comes from the input's own last byte, so the fuzzer
  // steers the cuts too.
  const std::size_t piece = size == 0 ? 1 : data[size - 1] % 61 + 1;
  const Outcome pieces = plainof(file, piece);
  if (whole.text != pieces.text || whole.result.ok != pieces.result.ok || whole.result.message != pieces.result.message)
    std::abort();
  return 0;
}
