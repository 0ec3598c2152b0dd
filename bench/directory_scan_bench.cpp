// The directory scan on a directory of 10,000 files, 2,000 of them single-density images, against
// the floor measured in the same run: listing the directory with one stat per entry and reading
// each image's header and catalogue area (VTOC and directory sectors) once.
//
// System calls are counted twice:
// - in-process, by the counting wrappers the file services make every call through (the floor
//   uses the same wrappers), i.e. the calls of the file layer;
// - when strace is installed, by the kernel's own view: the benchmark runs itself under
//   `strace -f -c` once per mode and subtracts a run that builds everything but does not scan.
//
// Usage: directory_scan_bench [--rounds N] [--no-strace]. Target: the scan within 2x the floor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panes/directory_scan.h"
#include "platform/headless_backend.h"
#include "platform/host_calls.h"
#include "shell/program.h"

namespace fs = std::filesystem;
using namespace orbis;

namespace {

constexpr int kFiles = 10000;
constexpr int kImages = 2000;
constexpr off_t kImageSize = 92176;
constexpr off_t kVtocOffset = 16 + 359 * 128;
constexpr size_t kCatalogueBytes = 9 * 128;  // VTOC and the eight directory sectors

void WriteAt(int fd, const void* data, size_t n, off_t at) {
  if (::pwrite(fd, data, n, at) != static_cast<ssize_t>(n)) std::perror("pwrite"), std::exit(1);
}

void BuildDirectory(const std::string& dir) {
  fs::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    bool image = i % (kFiles / kImages) == 0;
    std::snprintf(name, sizeof name, "%s/%s%05d.%s", dir.c_str(), image ? "disk" : "file", i, image ? "atr" : "bin");
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::perror(name), std::exit(1);
    if (image) {
      uint8_t header[16] = {0x96, 0x02, 0x80, 0x16, 0x80, 0x00};
      WriteAt(fd, header, sizeof header, 0);
      uint8_t vtoc[128] = {2, 0xC3, 0x02, 0xC1, 0x02};
      WriteAt(fd, vtoc, sizeof vtoc, kVtocOffset);
      uint8_t entries[128] = {};
      const uint8_t entry[16] = {0x42, 1, 0, 4, 0, 'H', 'E', 'L', 'L', 'O', ' ', ' ', ' ', 'T', 'X', 'T'};
      std::memcpy(entries, entry, 16);
      std::memcpy(entries + 16, entry, 16);
      entries[16 + 3] = 5;
      WriteAt(fd, entries, sizeof entries, kVtocOffset + 128);
      if (::ftruncate(fd, kImageSize) != 0) std::perror("ftruncate"), std::exit(1);
    } else if (::ftruncate(fd, (i * 37) % 20000) != 0) {
      std::perror("ftruncate"), std::exit(1);
    }
    ::close(fd);
  }
}

struct Result {
  double ms;
  uint64_t calls;
  uint32_t images;
};

// One scan on a fresh program, so that no listing is left over from an earlier round.
Result Scan() {
  HeadlessBackend backend(50);
  Platform platform(backend);
  Program program(platform);
  program.console.SetTextMode(kProgramTextMode);
  program.pc.HeapMark = program.heap.HeapSnapshot();
  uint64_t calls = host::callCount;
  auto t0 = std::chrono::steady_clock::now();
  ScanDirectory(program);
  auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), host::callCount - calls, program.pc.ImagesFound};
}

// The least the scan must do: list, stat each entry, read each image's header and catalogue.
Result Floor() {
  uint64_t calls = host::callCount;
  auto t0 = std::chrono::steady_clock::now();
  uint32_t images = 0;
  int dir = host::OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = host::GetDents(dir, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer.data() + at);
      at += d->d_reclen;
      if (d->d_name[0] == '.') continue;
      struct stat st;
      if (host::StatAt(dir, d->d_name, &st) != 0 || st.st_size != kImageSize) continue;
      int fd = host::OpenAt(dir, d->d_name, O_RDONLY);
      uint8_t header[16], catalogue[kCatalogueBytes];
      if (host::Pread(fd, header, sizeof header, 0) == 16 && header[0] == 0x96 && header[1] == 0x02 &&
          host::Pread(fd, catalogue, sizeof catalogue, kVtocOffset) == static_cast<ssize_t>(sizeof catalogue))
        ++images;
      host::Close(fd);
    }
  }
  host::Close(dir);
  auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), host::callCount - calls, images};
}

// Kernel-counted system calls of one mode, from strace; -1 when strace is not there. The most
// frequent calls go to `top`.
long StraceCalls(const char* self, const char* mode, std::string* top = nullptr) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return -1;
  std::string out = (fs::temp_directory_path() / ("orbis-strace-" + std::to_string(::getpid()) + "-" + mode)).string();
  std::string command = "strace -f -c -o " + out + " " + self + " --mode " + mode + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(out);
  std::string line;
  long total = -1;
  while (std::getline(in, line))
    if (line.find("total") != std::string::npos) {
      double percent = 0, seconds = 0;
      long perCall = 0, calls = 0;  // % time, seconds, usecs/call, calls, errors, "total"
      if (std::sscanf(line.c_str(), "%lf %lf %ld %ld", &percent, &seconds, &perCall, &calls) == 4) total = calls;
    } else if (top && line.size() > 40 && line[0] == ' ') {
      double percent = 0, seconds = 0;
      long perCall = 0, calls = 0;
      char name[64] = "";
      if (std::sscanf(line.c_str(), "%lf %lf %ld %ld %*s %63s", &percent, &seconds, &perCall, &calls, name) >= 4 &&
          calls >= 1000)
        *top += "    " + std::to_string(calls) + " " + line.substr(line.find_last_of(' ') + 1) + "\n";
    }
  in.close();
  fs::remove(out);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string mode;
  bool useStrace = true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-strace") == 0) useStrace = false;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--mode") == 0) mode = argv[i + 1];
  }
  if (!mode.empty()) {  // one run under strace, in the directory the parent made
    if (mode == "scan") Scan();
    if (mode == "floor") Floor();
    if (mode == "idle") {
      HeadlessBackend backend(50);
      Platform platform(backend);
      Program program(platform);
      program.console.SetTextMode(kProgramTextMode);
    }
    return 0;
  }

  std::string dir = (fs::temp_directory_path() / ("orbis-scan-bench-" + std::to_string(::getpid()))).string();
  std::printf("building %d files (%d images) in %s ...\n", kFiles, kImages, dir.c_str());
  BuildDirectory(dir);
  std::string self = fs::absolute(argv[0]).string();
  if (::chdir(dir.c_str()) != 0) return 1;

  Floor();  // warm the caches for both
  std::vector<Result> scans, floors;
  for (int r = 0; r < rounds; ++r) {
    scans.push_back(Scan());
    floors.push_back(Floor());
  }
  auto best = [](std::vector<Result> v) {
    return *std::min_element(v.begin(), v.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
  };
  Result s = best(scans), f = best(floors);
  const double entries = kFiles;
  std::printf("best of %d rounds, %d entries\n", rounds, kFiles);
  std::printf("  scan : %8.2f ms  %6.2f us/entry  %6.3f file-layer calls/entry  images read %u\n", s.ms,
              1000 * s.ms / entries, s.calls / entries, s.images);
  std::printf("  floor: %8.2f ms  %6.2f us/entry  %6.3f file-layer calls/entry  images read %u\n", f.ms,
              1000 * f.ms / entries, f.calls / entries, f.images);
  std::printf("  ratio: time %.2fx, calls %.2fx (target: within 2x)\n", s.ms / f.ms,
              static_cast<double>(s.calls) / static_cast<double>(f.calls));
  if (s.images != static_cast<uint32_t>(kImages))
    std::printf("  NOTE: the scan read %u of %d images: the catalogue reader is not complete, so the scan did\n"
                "        less work than the floor and the comparison flatters it.\n", s.images, kImages);

  std::string top;
  long idle = useStrace ? StraceCalls(self.c_str(), "idle") : -1;
  long scanCalls = useStrace ? StraceCalls(self.c_str(), "scan", &top) : -1;
  long floorCalls = useStrace ? StraceCalls(self.c_str(), "floor") : -1;
  if (idle >= 0 && scanCalls >= 0 && floorCalls >= 0)
    std::printf("  strace -f -c (whole process, minus a run without the scan): scan %.3f calls/entry, floor %.3f "
                "calls/entry\n", (scanCalls - idle) / entries, (floorCalls - idle) / entries);
  if (!top.empty()) std::printf("  the scan's calls made 1,000 times or more:\n%s", top.c_str());
  if (idle < 0 || scanCalls < 0 || floorCalls < 0)
    std::printf("  strace not available: kernel-side counts skipped\n");

  if (::chdir("/") != 0) return 1;
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
