#include "core/io/brokenpipe.h"

#include <csignal>

namespace zenitrax {

bool ignorebrokenpipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGPIPE, &action, nullptr) == 0;
}

} // namespace zenitrax
