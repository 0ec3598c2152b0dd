// orbisdisk-image: create, list, extract, add, delete and check ATR images from the command line.
// --help and --version answer at once; every other command first gets the set-up it needs.
#include <csignal>
#include <string>
#include <vector>

#include "dos/ending_signals.h"
#include "image/printable_text.h"
#include "tool/image_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!orbis::AnswersAtOnce(args)) {
    orbis::EndOnSignals();  // a signal during a write leaves no temporary file behind
    // A file past the size limit of the process fails its write (EFBIG), reported as a full disk
    // is, instead of ending the program before it can say what it did.
    std::signal(SIGXFSZ, SIG_IGN);
    orbis::SetOutputCharset(orbis::LocaleOutputCharset());
  }
  orbis::ToolText out(1), err(2);
  return orbis::RunImageTool(args, out, err);
}
