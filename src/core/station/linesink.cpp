/*
 * Joins bytes cut at arbitrary places into lines for a sink. An unfinished piece waits in held_
 * until a later take() brings its newline, so finish() must follow the last take().
 */
#include "core/station/linesink.h"

namespace zenitrax {
namespace {

std::string_view withoutcarriagereturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

} // namespace

void LineSplitter::take(std::string_view bytes, LineSink &sink) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      held_.append(bytes);
      return;
    }
    ++lines_;
    // A line wholly inside this piece goes on without being copied through held_.
    if (held_.empty()) {
      sink.line(withoutcarriagereturn(bytes.substr(0, end)));
    } else {
      held_.append(bytes.substr(0, end));
      sink.line(withoutcarriagereturn(held_));
      held_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::finish(LineSink &sink) {
  if (held_.empty()) return;
  ++lines_;
  sink.line(withoutcarriagereturn(held_));
  held_.clear();
}

} // namespace zenitrax
