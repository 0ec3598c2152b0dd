// Writes a full double-density image (files totalling 706 sectors) and extracts all its files,
// and compares time and system calls with a floor measured in the same run: the same bytes copied
// with one read and one write per 64 KiB (sources into one image-sized file, that file back into
// files of the same sizes). System calls are counted from /proc/self/io (syscr + syscw, reads and
// writes only) and by the DOS services' own count of host calls (every call they make).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/heap.h"
#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_writer.h"

namespace {

using namespace orbis;
using Clock = std::chrono::steady_clock;

struct IoCount { unsigned long long reads = 0, writes = 0; };

IoCount ReadIo() {
  IoCount c;
  std::ifstream in("/proc/self/io");
  std::string key;
  unsigned long long value;
  while (in >> key >> value) {
    if (key == "syscr:") c.reads = value;
    if (key == "syscw:") c.writes = value;
  }
  return c;
}

const size_t kChunk = 64 * 1024;

// Copies `from` into `to` (appending) with 64 KiB reads and writes.
void CopyInto(int to, const std::string& from, std::vector<char>& buf) {
  int fd = ::open(from.c_str(), O_RDONLY);
  for (ssize_t n; (n = ::read(fd, buf.data(), kChunk)) > 0;)
    if (::write(to, buf.data(), static_cast<size_t>(n)) != n) std::abort();
  ::close(fd);
}

void Floor(const std::vector<std::string>& names, const std::vector<size_t>& sizes) {
  std::vector<char> buf(kChunk);
  int image = ::open("floor.img", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (const std::string& n : names) CopyInto(image, n, buf);
  ::close(image);
  int in = ::open("floor.img", O_RDONLY);
  for (size_t i = 0; i < names.size(); ++i) {
    int out = ::open(("floor" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t left = sizes[i];
    while (left > 0) {
      ssize_t n = ::read(in, buf.data(), std::min(left, kChunk));
      if (n <= 0 || ::write(out, buf.data(), static_cast<size_t>(n)) != n) std::abort();
      left -= static_cast<size_t>(n);
    }
    ::close(out);
  }
  ::close(in);
}

bool Engine(const std::vector<ImageSource>& files) {
  Dos dos;
  NoProgress quiet;
  if (WriteImage(dos, kDoubleDensity, "BENCH   .ATR", files, quiet).status != WriteStatus::kWritten) return false;
  Heap heap(1 << 16);
  CatalogueRead r = ReadCatalogue(dos, heap, "BENCH   .ATR", kDoubleImageSize);
  if (r.status != CatalogueStatus::kMade) return false;
  std::vector<const AtariEntry*> all;
  for (const AtariEntry* e = r.catalogue->first; e; e = e->next) all.push_back(e);
  // Extract under other names would need another image; extracting over the sources is what a
  // user does, and the DOS services replace each file atomically.
  ExtractResult x = ExtractEntries(dos, "BENCH   .ATR", kDoubleDensity, all, quiet);
  return !x.fatal && x.Skipped() == 0;
}

struct Measure { double ms; unsigned long long syscalls; };

template <typename F>
Measure Time(F f, int rounds) {
  std::vector<double> times;
  IoCount before = ReadIo();
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  IoCount after = ReadIo();
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], (after.reads + after.writes - before.reads - before.writes) / rounds};
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "orbis-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  std::filesystem::current_path(dir);
  // Ten files of 70 sectors and one of 6: 706 sectors of 253 bytes, full to the last byte.
  std::vector<ImageSource> files;
  std::vector<std::string> names;
  std::vector<size_t> sizes;
  for (int i = 0; i < 11; ++i) {
    size_t size = 253u * (i < 10 ? 70u : 6u);
    std::string name = "FILE" + std::to_string(i) + ".BIN";
    std::vector<char> bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(k * 31 + i);
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    std::string padded = "FILE" + std::to_string(i);
    padded.resize(8, ' ');
    files.push_back({padded + ".BIN", static_cast<int32_t>(size)});
    names.push_back(name);
    sizes.push_back(size);
  }
  const int rounds = 200;
  bool ok = true;
  uint64_t hostBefore = Dos::HostCallCount();
  Measure engine = Time([&] { ok = Engine(files) && ok; }, rounds);
  uint64_t hostCalls = (Dos::HostCallCount() - hostBefore) / rounds;
  Measure floor = Time([&] { Floor(names, sizes); }, rounds);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::printf("image_roundtrip_bench: the round trip failed\n");
    return 1;
  }
  std::printf("image round trip, double density, 706 sectors in 11 files (median of %d rounds)\n", rounds);
  std::printf("  engine: %8.3f ms  %5llu read/write calls  %5llu host calls in all\n", engine.ms, engine.syscalls,
              static_cast<unsigned long long>(hostCalls));
  std::printf("  floor:  %8.3f ms  %5llu read/write calls (64 KiB copies; opens and closes not counted)\n", floor.ms,
              floor.syscalls);
  std::printf("  ratio:  time %.2fx, read/write calls %.2fx (target: within 2x)\n", engine.ms / floor.ms,
              static_cast<double>(engine.syscalls) / static_cast<double>(floor.syscalls));
  return 0;
}
