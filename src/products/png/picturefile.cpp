#include "products/png/picturefile.h"

#include <cctype>

#include "core/display/bmpfile.h"
#include "products/png/pngfile.h"

namespace zenitrax {

bool wantspng(const std::string &path) {
  if (path.size() < 4) return false;
  std::string suffix = path.substr(path.size() - 4);
  for (char &c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".png";
}

Result writepicture(const BgrImage &image, const std::string &path) {
  return wantspng(path) ? writepng(image, path) : writebmp(image, path);
}

} // namespace zenitrax
