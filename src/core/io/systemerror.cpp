#include "core/io/systemerror.h"

#include <cstring>

namespace zenitrax {

std::string systemerror(std::string_view what, int error) {
  std::string text(what);
  text += ": ";
  text += std::strerror(error);
  return text;
}

std::string systemerror(std::string_view what, std::string_view path, int error) {
  std::string text(what);
  text += " \"";
  text += path;
  text += "\": ";
  text += std::strerror(error);
  return text;
}

} // namespace zenitrax
