// The BMP reader, any bytes: it accepts exactly what the writer writes, so a
// file it accepts is written again byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/display/bmpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const zenitrax::ValueResult<zenitrax::BgrImage> read = zenitrax::decodebmp(bytes);
  if (read.ok == read.message.empty() && (!read.ok || zenitrax::encodebmp(read.value) == bytes)) return 0;
  std::abort(); // accepted something the writer would not write, or rejected without saying why
}
