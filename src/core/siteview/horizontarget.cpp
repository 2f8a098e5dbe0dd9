/*
 * Settles a save name's format and path by trying the chosen filter's extension first, then the
 * name's own, and last appending the filter's.
 */
#include "core/siteview/horizontarget.h"

#include <algorithm>
#include <cctype>

namespace zenitrax {
namespace {

bool endswith(std::string_view path, std::string_view extension) {
  if (extension == "/") return path.ends_with('/');
  // The length check comes first so the iterator cannot start before the path. Only the typed
  // character is lowered, so the extension must be lower case.
  return path.size() >= extension.size() &&
         std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                    [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

} // namespace

HorizonTarget horizontarget(std::string_view typed, HorizonFormat chosen) {
  const std::string_view extension = horizonformatinfo(chosen).extension;
  if (endswith(typed, extension)) return {chosen, std::string(typed)};
  if (const auto named = horizonformatfor(typed)) return {*named, std::string(typed)};
  return {chosen, std::string(typed) + std::string(extension)};
}

} // namespace zenitrax
