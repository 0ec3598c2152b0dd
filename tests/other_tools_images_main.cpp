// orbis_other_tool_images DIR: writes the images of other tools that the tests build
// (other_tools_images.h) into DIR, under the names of the shared fixtures, for the end-to-end
// scripts.
#include <cstdio>
#include <filesystem>
#include <string>

#include "other_tools_images.h"

int main(int argc, char** argv) {
  using namespace orbis::imagetest;
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbis_other_tool_images DIR\n");
    return 2;
  }
  for (const OtherToolImage& image : OtherToolImages()) {
    const std::string path = std::string(argv[1]) + "/" + image.fixture;
    const std::vector<uint8_t> bytes = BuiltImage(image);
    WriteHostFile(path, bytes);
    std::error_code error;
    if (std::filesystem::file_size(path, error) != bytes.size()) {
      std::fprintf(stderr, "orbis_other_tool_images: %s could not be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
