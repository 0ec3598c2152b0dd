// Helpers of the image engine tests: a fresh temporary working directory per test (the DOS
// services work in the current directory), host file reading and writing, and the bytes of test
// files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "atr_builder.h"
#include "image/atr_format.h"
#include "scratch_directory.h"

namespace orbis::imagetest {

using ScratchDir = testing::ScratchDirectory;

// Byte i of a test file of n bytes (the rule of the shared fixtures).
inline std::vector<uint8_t> PatternBytes(size_t n, unsigned salt = 0) { return testing::atr::Pattern(n, salt); }

inline void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same bytes as text, for comparing with a few written characters.
inline std::string ReadHostText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadHostFile(path);
  return std::string(bytes.begin(), bytes.end());
}

inline bool HostFileExists(const std::string& path) { return std::filesystem::exists(path); }

// The 16-bit little-endian number at byte `at`.
inline unsigned Word(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// The bytes of sector n of an image.
inline std::vector<uint8_t> SectorBytes(const std::vector<uint8_t>& image, const DensityLayout& l, uint32_t n) {
  size_t at = static_cast<size_t>(ByteOfSector(l, n));
  return std::vector<uint8_t>(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at) + l.sectorSize);
}

}  // namespace orbis::imagetest
