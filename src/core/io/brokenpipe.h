#pragma once
// A log or an output can be a pipe whose reader goes away (a "| head", a
// viewer closed). The default for that is to end the program on the spot,
// losing the survey since its last save; instead the write fails with EPIPE
// and is told like any other write error, and the survey goes on.

namespace zenitrax {

// Makes SIGPIPE ignored for the whole process. False when it cannot.
bool ignorebrokenpipes();

} // namespace zenitrax
