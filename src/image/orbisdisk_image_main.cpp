// orbisdisk-image: create, list and extract ATR images from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "image/image_tool.h"
#include "platform/ending_signals.h"

int main(int argc, char** argv) {
  orbis::EndOnSignals();  // a signal during a write leaves no temporary file behind
  std::vector<std::string> args(argv + 1, argv + argc);
  return orbis::RunImageTool(args, std::cout, std::cerr);
}
