#pragma once
// Text gzip-compressed as one member, as gzip(1) writes it: what the tests of
// gzipped station files compress their fixtures with.

#include <string>
#include <string_view>

namespace zenitrax::testsupport {

std::string gzipped(std::string_view text);

} // namespace zenitrax::testsupport
