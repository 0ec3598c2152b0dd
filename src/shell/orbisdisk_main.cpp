// Program entry: the terminal back end under the program object. The program takes no
// command-line arguments and ignores any that are given.
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "platform/terminal_backend.h"
#include "shell/program.h"
#include "shell/startup.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("orbisdisk: needs a terminal\n", stderr);
    return 1;
  }
  std::setlocale(LC_ALL, "");
  orbis::TerminalBackend backend;
  orbis::Platform platform(backend);
  orbis::Program program(platform);
  return orbis::RunProgram(program);
}
