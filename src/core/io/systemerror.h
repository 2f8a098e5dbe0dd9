#pragma once
// The words for a failed system call, in one place: what was being done,
// then the system's own text for the error number.

#include <string>
#include <string_view>

#include "core/io/result.h"

namespace zenitrax {

// "what: reason", as in "cannot create a pseudo-terminal: No such device".
std::string systemerror(std::string_view what, int error);
// "what \"path\": reason", as in "cannot open \"a.skl\": No such file or directory".
std::string systemerror(std::string_view what, std::string_view path, int error);

// The same words as a failed Result.
inline Result systemfailure(std::string_view what, std::string_view path, int error) {
  return Result::failure(systemerror(what, path, error));
}

} // namespace zenitrax
