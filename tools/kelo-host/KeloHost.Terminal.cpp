/*
 * Asks the system about standard error, not standard output, and falls through to the next source
 * of a width when one gives no usable answer.
 */
#include "tools/kelo-host/KeloHost.Terminal.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

int TerminalColumns() {
#if defined(_WIN32)
  CONSOLE_SCREEN_BUFFER_INFO Info;
  // Both window edges are inclusive: columns 0 to 79 give 79 - 0 + 1 = 80.
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &Info))
    return Info.srWindow.Right - Info.srWindow.Left + 1;
#else
  winsize Size{};
  if (ioctl(fileno(stderr), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0) return Size.ws_col;
#endif
  if (const char* Columns = std::getenv("COLUMNS")) {
    // atoi gives 0 for text that does not start with a number, which leads to the default.
    const int Value = std::atoi(Columns);
    if (Value > 0) return Value;
  }
  return 80;
}
