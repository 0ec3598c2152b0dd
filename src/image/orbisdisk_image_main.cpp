// orbisdisk-image: create, list, extract, add, delete and check ATR images from the command line.
#include <string>
#include <vector>

#include "image/image_tool.h"
#include "platform/ending_signals.h"

int main(int argc, char** argv) {
  orbis::EndOnSignals();  // a signal during a write leaves no temporary file behind
  std::vector<std::string> args(argv + 1, argv + argc);
  orbis::ToolText out(1), err(2);
  int status = orbis::RunImageTool(args, out, err);
  out.Flush();
  err.Flush();
  return status;
}
