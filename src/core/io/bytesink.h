#pragma once
// Where a stage that makes bytes (an inflater, a decoder) hands them on, a
// chunk at a time, so that no stage holds a whole file.

#include <string_view>

namespace zenitrax {

class ByteSink {
public:
  virtual ~ByteSink() = default;
  // The next bytes; valid only during the call.
  virtual void bytes(std::string_view chunk) = 0;
};

} // namespace zenitrax
