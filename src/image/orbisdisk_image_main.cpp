// orbisdisk-image: create, list and extract ATR images from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "image/image_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return orbis::RunImageTool(args, std::cout, std::cerr);
}
