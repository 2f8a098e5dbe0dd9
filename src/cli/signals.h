#pragma once
// SIGINT and SIGTERM ask a long-running command to stop cleanly.

namespace zenitrax::cli {

void catchstopsignals();
bool stoprequested();

} // namespace zenitrax::cli
