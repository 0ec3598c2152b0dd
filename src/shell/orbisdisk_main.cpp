// Program entry: the command line, then the terminal back end under the program object.
//   orbisdisk [--common-layouts] [DIR]   the program, started in DIR (else in the current directory);
//                                        CREATE writes the layouts other tools read
//   orbisdisk --help | --version
// All the command line decides happens before the terminal is touched: a DIR that cannot be
// entered gives "orbisdisk: DIR: no such directory" (or the reason) on standard error and status
// 1, wrong usage status 2. A name printed goes through the printing rule of every message: no
// control character reaches the terminal.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/terminal_backend.h"
#include "dos/program_version.h"
#include "image/printable_text.h"
#include "screen/button_panel.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace {

constexpr char kUsage[] =
    "usage: orbisdisk [--common-layouts] [DIR]\n"
    "       orbisdisk --help | --version\n";

constexpr char kAbout[] =
    "\n"
    "A full-screen terminal program that packs PC files into ATR disk images of Atari 8-bit\n"
    "diskettes (MyDOS; single, enhanced or double density) and extracts files from them.\n"
    "It starts in DIR, or in the current directory, and needs a terminal of at least 80 x 43.\n"
    "\n"
    "Keys: Up/Down, Page Up/Page Down, Home/End move through the active list; Left and Right\n"
    "give the focus to the PC list or the image; Enter enters a directory or marks a file; Space\n"
    "marks and moves down; A select all, C clear all, X extract, S/E/D create a single, enhanced\n"
    "or double density image, F the image's file name, H help, R rescan, Q quit. The mouse works\n"
    "where the terminal reports it. The manual page orbisdisk(1) tells the rest.\n"
    "\n"
    "--common-layouts  CREATE DOUBLE writes 183952-byte images (128-byte boot sectors) and CREATE\n"
    "                  ENHANCED 133136-byte ones (1040 sectors, DOS 2.5's second VTOC), the\n"
    "                  layouts other tools and emulators read, instead of 184336 and 143376 bytes.\n";

struct CommandLine {
  enum class What { kRun, kHelp, kVersion, kWrong } what = What::kRun;
  bool dirGiven = false;
  bool commonLayouts = false;
  std::string dir;      // kRun, dirGiven: where to start
  std::string problem;  // kWrong: what is wrong, already printable
};

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options = true;
  int operands = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      line.what = CommandLine::What::kHelp;
      return line;
    } else if (options && (arg == "--version" || arg == "-V")) {
      line.what = CommandLine::What::kVersion;
      return line;
    } else if (options && arg == "--common-layouts") {
      line.commonLayouts = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      line.what = CommandLine::What::kWrong;
      line.problem = "unknown option " + orbis::PrintableHost(arg);
      return line;
    } else if (++operands > 1) {
      line.what = CommandLine::What::kWrong;
      line.problem = "only one directory may be given";
      return line;
    } else {
      line.dirGiven = true;
      line.dir.assign(arg);
    }
  }
  return line;
}

// Status 0 once the text of --help or --version has reached standard output; 1 with the reason
// on standard error when it could not be written (a full disk, a closed pipe).
int EndOfPrinting() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int err = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "orbisdisk: cannot write the output: %s\n", orbis::PrintableSystemError(err).c_str());
  return 1;
}

const char* WhyNotEntered(int err) {
  switch (err) {
    case ENOENT: return "no such directory";
    case ENOTDIR: return "not a directory";
    case EACCES: case EPERM: return "permission denied";
    case ELOOP: return "too many symbolic links";
    case ENAMETOOLONG: return "name too long";
    default: return std::strerror(err);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(argc, argv);
  switch (line.what) {
    case CommandLine::What::kHelp:
      std::fputs(kUsage, stdout);
      std::fputs(kAbout, stdout);
      return EndOfPrinting();
    case CommandLine::What::kVersion:
      std::printf("orbisdisk %.*s\n", static_cast<int>(orbis::kProgramVersion.size()), orbis::kProgramVersion.data());
      return EndOfPrinting();
    case CommandLine::What::kWrong:
      std::fprintf(stderr, "orbisdisk: %s\n%s", line.problem.c_str(), kUsage);
      return 2;
    case CommandLine::What::kRun:
      break;
  }
  if (line.dirGiven && (line.dir.empty() || chdir(line.dir.c_str()) != 0)) {
    const int err = line.dir.empty() ? ENOENT : errno;
    std::fprintf(stderr, "orbisdisk: %s: %s\n", orbis::PrintableHost(line.dir).c_str(), WhyNotEntered(err));
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("orbisdisk: needs a terminal\n", stderr);
    return 1;
  }
  std::setlocale(LC_ALL, "");
  orbis::TerminalBackend backend;
  orbis::Platform platform(backend);
  orbis::Program program(platform);
  orbis::SetCommonLayouts(program, line.commonLayouts);
  return orbis::RunProgram(program);
}
