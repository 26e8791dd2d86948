// libcdio reports through one log handler for the whole process, printing "++ WARN ..." on
// standard output by default. Everything here that calls libcdio installs this handler first:
// it prints nothing and keeps what libcdio said on the calling thread, so that a failed open can
// say why.
#pragma once

#include <string>

// Installs the handler (once for the process).
void KELOQuietLibcdio();

// What libcdio said on this thread since the last call ("; " between messages), and forgets it.
std::string KELOTakeLibcdioMessages();
