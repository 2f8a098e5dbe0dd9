#include "serial/serialsource.h"

#include "serial/portaccess.h"

namespace zenitrax::serial {

Result SerialSource::open() {
  if (port_.openselected() && port_.comhandle != kInvalidHandle) return {};
  port_.portopen = false;
  return Result::failure(openfailure(port_.device(), port_.openerror()));
}

void SerialSource::close() {
  port_.portopen = false;
  if (port_.portisopen()) port_.closecom();
}

} // namespace zenitrax::serial
