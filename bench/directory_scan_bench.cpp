// The directory scan on directories of 10,000 and 100,000 entries, with valid 8.3 names and with
// long names (one file in five a single-density image), on one of 10,000 whose images are of the
// five sizes in turn (92,176, 133,136 with DOS 2.5, 143,376, 183,952, and 184,336, whose chains
// tell its placement), on one of 10,000 images and nothing else (the five sizes in turn), and on
// one of 100,000 plain files (no image), each beside the floor measured in the same run: listing
// the directory with one stat per entry and reading each image's header and catalogue area
// (sector 1, VTOC and directory sectors; DOS 2.5's second VTOC; the whole of a 184,336-byte
// image) once, each with one read.
// Also:
// - memory: resident size (VmRSS, and VmHWM for the peak) of a fresh process after one scan, less
//   that of a process that scanned an empty directory, per entry;
// - alias assignment alone, 200,000 long names beside 200,000 valid 8.3 names;
// - the scan of an empty directory under a parent of 100,000 long names (the directory title).
//
// System calls are counted by the counting wrappers the file services make every call through
// (the floor uses the same wrappers); when strace is installed, also by the kernel's own view for
// the 10,000-entry directories: the benchmark runs itself under `strace -f -c` once per mode and
// subtracts a run that builds everything but does not scan.
//
// Usage: directory_scan_bench [--rounds N] [--no-strace] [--small] (10,000 entries only).
// Targets: the scan within 2x of the floor, of 10,000 images within 1.5x, of 100,000 plain files
// within 1.3x; at most 200 bytes per entry; aliases within 2x.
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

#include "console/headless_backend.h"
#include "dos/host_calls.h"
#include "dos/short_names.h"
#include "panes/directory_scan.h"
#include "shell/program.h"

namespace fs = std::filesystem;
using namespace orbis;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kImageEvery = 5;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void WriteAt(int fd, const void* data, size_t n, off_t at) {
  if (::pwrite(fd, data, n, at) != static_cast<ssize_t>(n)) std::perror("pwrite"), std::exit(1);
}

// The five image sizes and where their catalogues lie.
struct ImageKind {
  off_t size;
  int sectorSize;
  bool shortBoot;     // sectors 1 to 3 of 128 bytes
  off_t vtoc;         // the VTOC's byte (sector 360; in this program's enhanced density 359 first)
  size_t catalogue;   // the VTOC and directory bytes read from there
  uint8_t vtocCode;
  uint16_t total;
  off_t secondVtoc;   // DOS 2.5's sector 1,024, or 0
};
constexpr ImageKind kSingle{92176, 128, true, 16 + 359 * 128, 9 * 128, 2, 708, 0};
constexpr ImageKind kKinds[5] = {
    kSingle,
    {133136, 128, true, 16 + 359 * 128, 9 * 128, 2, 1010, 16 + 1023 * 128},
    {143376, 128, true, 16 + 358 * 128, 10 * 128, 3, 1011, 0},
    {183952, 256, true, 16 + 3 * 128 + 356 * 256, 9 * 256, 2, 708, 0},
    {184336, 256, false, 16 + 3 * 128 + 356 * 256, 9 * 256, 2, 706, 0},
};

off_t SectorAt(const ImageKind& k, uint32_t n) {
  if (k.sectorSize == 256 && !k.shortBoot && (n < 358 || n > 368)) return 16 + static_cast<off_t>(n - 1) * 256;
  if (n <= 3) return 16 + static_cast<off_t>(n - 1) * 128;
  return 16 + 3 * 128 + static_cast<off_t>(n - 4) * k.sectorSize;
}

// An image of kind `k` holding two one-sector files (sectors 4 and 5) whose chains hold.
void MakeImage(int fd, const ImageKind& k) {
  const uint32_t paragraphs = static_cast<uint32_t>(k.size - 16) / 16;
  uint8_t header[16] = {0x96, 0x02, static_cast<uint8_t>(paragraphs), static_cast<uint8_t>(paragraphs >> 8),
                        static_cast<uint8_t>(k.sectorSize), static_cast<uint8_t>(k.sectorSize >> 8)};
  WriteAt(fd, header, sizeof header, 0);
  uint8_t vtoc[128] = {k.vtocCode, static_cast<uint8_t>(k.total), static_cast<uint8_t>(k.total >> 8)};
  WriteAt(fd, vtoc, sizeof vtoc, SectorAt(k, 360));
  uint8_t entries[128] = {};
  const uint8_t entry[16] = {0x42, 1, 0, 4, 0, 'H', 'E', 'L', 'L', 'O', ' ', ' ', ' ', 'T', 'X', 'T'};
  std::memcpy(entries, entry, 16);
  std::memcpy(entries + 16, entry, 16);
  entries[16 + 3] = 5;
  WriteAt(fd, entries, sizeof entries, SectorAt(k, 361));
  for (uint32_t n : {4u, 5u}) {  // count 5, next 0, the file number of entries 0 and 1
    const uint8_t link[3] = {static_cast<uint8_t>((n - 4) << 2), 0, 5};
    WriteAt(fd, link, sizeof link, SectorAt(k, n) + k.sectorSize - 3);
  }
  if (::ftruncate(fd, k.size) != 0) std::perror("ftruncate"), std::exit(1);
}

struct DirectorySet {
  int files;
  bool shortNames;  // valid 8.3 names (f0000001.bin) or long ones (file00001.bin)
  std::string path;
  bool fiveSizes = false;  // the images of the five sizes in turn, else all of single density
  int imageEvery = kImageEvery;  // one file in so many an image (1: all of them; 0: none)
  const char* target = "2x";
  const char* Names() const {
    if (imageEvery == 1) return "images";
    if (imageEvery == 0) return "plain";
    return fiveSizes ? "8.3, five" : shortNames ? "8.3" : "long";
  }
};

// `files` files, one in five an image; 8.3 names such as F0000001.BIN, or names such as
// file00001.bin, which all need aliases.
void BuildDirectory(const DirectorySet& set) {
  fs::create_directories(set.path);
  for (int i = 0; i < set.files; ++i) {
    char name[64];
    const bool image = set.imageEvery > 0 && i % set.imageEvery == 0;
    const char* ext = image ? "atr" : "bin";
    if (set.shortNames)
      std::snprintf(name, sizeof name, "%s/%c%07d.%s", set.path.c_str(), image ? 'd' : 'f', i, ext);
    else
      std::snprintf(name, sizeof name, "%s/%s%05d.%s", set.path.c_str(), image ? "disk" : "file", i, ext);
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::perror(name), std::exit(1);
    if (image) {
      MakeImage(fd, set.fiveSizes ? kKinds[(i / set.imageEvery) % 5] : kSingle);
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

struct ScanProgram {
  HeadlessBackend backend{50};
  Platform platform{backend};
  Program program{platform};
  ScanProgram() {
    program.console.SetTextMode(kProgramTextMode);
    program.pc.HeapMark = program.heap.HeapSnapshot();
  }
  Result Scan() {
    uint64_t calls = host::callCount;
    auto t0 = Clock::now();
    ScanDirectory(program);
    return {MsSince(t0), host::callCount - calls, program.pc.ImagesFound};
  }
};

// One scan on a fresh program, so that no listing is left over from an earlier round.
Result Scan() {
  ScanProgram p;
  return p.Scan();
}

// What the floor reads of an image: the header and sector 1, the VTOC and the directory, DOS 2.5's
// second VTOC; of 184,336 bytes the whole file, whose chains tell its placement.
bool FloorReads(int fd, const ImageKind& k) {
  static std::vector<uint8_t> whole(184336);
  if (!k.shortBoot) return host::Pread(fd, whole.data(), whole.size(), 0) == static_cast<ssize_t>(whole.size());
  uint8_t start[16 + 128], catalogue[9 * 256], second[128];
  if (host::Pread(fd, start, sizeof start, 0) != static_cast<ssize_t>(sizeof start) || start[0] != 0x96 || start[1] != 0x02)
    return false;
  if (host::Pread(fd, catalogue, k.catalogue, k.vtoc) != static_cast<ssize_t>(k.catalogue)) return false;
  return k.secondVtoc == 0 || host::Pread(fd, second, sizeof second, k.secondVtoc) == static_cast<ssize_t>(sizeof second);
}

// The least the scan must do: list, stat each entry, read each image's header and catalogue.
Result Floor() {
  uint64_t calls = host::callCount;
  auto t0 = Clock::now();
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
      if (host::StatAt(dir, d->d_name, &st) != 0) continue;
      const ImageKind* kind = nullptr;
      for (const ImageKind& k : kKinds)
        if (st.st_size == k.size) kind = &k;
      if (!kind) continue;
      int fd = host::OpenAt(dir, d->d_name, O_RDONLY);
      if (FloorReads(fd, *kind)) ++images;
      host::Close(fd);
    }
  }
  host::Close(dir);
  return {MsSince(t0), host::callCount - calls, images};
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

Result Best(const std::vector<Result>& v) {
  return *std::min_element(v.begin(), v.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
}

// The resident size now and at its peak (VmRSS and VmHWM), in kB.
struct Resident {
  long now = 0, peak = 0;
};

Resident ResidentKb() {
  Resident r;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    std::sscanf(line.c_str(), "VmRSS: %ld", &r.now);
    std::sscanf(line.c_str(), "VmHWM: %ld", &r.peak);
  }
  return r;
}

// --mode memory: a fresh process scans the current directory once; the resident size before the
// scan (the program made), after it (the program still holding its list), and at the peak.
void MemoryMode() {
  ScanProgram p;
  const Resident before = ResidentKb();
  p.Scan();
  const Resident after = ResidentKb();
  const size_t heapBytes = p.program.heap.HeapSnapshot() - p.program.pc.HeapMark;
  std::printf("%ld %ld %ld %zu\n", before.now, after.now, after.peak, heapBytes);
}

struct Memory {
  long before = 0, after = 0, peak = 0;  // kB
  size_t heap = 0;                       // bytes of the program heap: list nodes and catalogues
};

Memory MeasureMemory(const std::string& self) {
  Memory m;
  FILE* child = ::popen((self + " --mode memory").c_str(), "r");
  if (child == nullptr || std::fscanf(child, "%ld %ld %ld %zu", &m.before, &m.after, &m.peak, &m.heap) != 4) m = {};
  if (child) ::pclose(child);
  return m;
}

// Kernel-counted system calls of one mode in the current directory, from strace; -1 when strace
// is not there.
long StraceCalls(const std::string& self, const char* mode) {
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
    }
  in.close();
  fs::remove(out);
  return total;
}

void ReportScans(const std::vector<DirectorySet>& sets, int rounds, const std::string& self, bool useStrace) {
  if (::chdir(sets.front().path.c_str()) != 0 || ::chdir("../empty") != 0) std::exit(1);
  const Memory empty = MeasureMemory(self);
  std::printf("\nthe scan beside its floor, best of %d rounds (one file in %d an image: of single density, or of\n"
              "the five sizes in turn; 'images': all 10,000 images of the five sizes, 'plain': no image); load %s\n",
              rounds, kImageEvery, LoadAverage().c_str());
  std::printf("  %-7s %-10s %9s %9s %6s %-7s %-18s  %s\n", "entries", "names", "scan ms", "floor ms", "ratio", "target",
              "calls/entry s / f", "bytes/entry above an empty directory: after the scan, at the peak");
  for (const DirectorySet& set : sets) {
    if (::chdir(set.path.c_str()) != 0) std::exit(1);
    Floor();  // warm the caches for both
    std::vector<Result> scans, floors;
    for (int r = 0; r < rounds; ++r) {
      scans.push_back(Scan());
      floors.push_back(Floor());
    }
    const Result s = Best(scans), f = Best(floors);
    const Memory m = MeasureMemory(self);
    const double n = set.files;
    const double after = 1024.0 * ((m.after - m.before) - (empty.after - empty.before)) / n;
    const double peak = 1024.0 * ((m.peak - m.before) - (empty.peak - empty.before)) / n;
    std::printf("  %7d %-10s %9.1f %9.1f %5.2fx %-7s %6.3f / %6.3f     %6.0f, %6.0f (of which the program heap %.0f)%s\n",
                set.files, set.Names(), s.ms, f.ms, s.ms / f.ms, set.target, s.calls / n, f.calls / n, after,
                peak, (m.heap - empty.heap) / n, s.images == f.images ? "" : "  (images read differ!)");
    if (useStrace && set.files <= 10000) {
      long idle = StraceCalls(self, "idle"), scan = StraceCalls(self, "scan"), floor = StraceCalls(self, "floor");
      if (idle >= 0 && scan >= 0 && floor >= 0)
        std::printf("          strace -f -c, less a run without the scan: scan %.3f, floor %.3f calls/entry\n",
                    (scan - idle) / n, (floor - idle) / n);
    }
  }
  std::printf("  (memory of an empty directory's process: %ld kB resident after its scan, %ld kB at the peak)\n",
              empty.after, empty.peak);
}

// The host names of `count` files, in the scattered order a directory read gives them.
std::vector<std::string> ScatteredNames(const char* pattern, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, static_cast<int>((i * 7919LL) % count));
    names.push_back(name);
  }
  return names;
}

double AssignMs(const std::vector<std::string>& hosts, int rounds) {
  std::vector<std::string_view> views(hosts.begin(), hosts.end());
  std::vector<ShortName> names(hosts.size());
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    AssignShortNames(views, names);
    best = std::min(best, MsSince(t0));
  }
  return best;
}

void ReportAliases(int rounds) {
  constexpr int kNames = 200000;
  const double valid = AssignMs(ScatteredNames("f%07d.bin", kNames), rounds);
  const double oneStem = AssignMs(ScatteredNames("file%06d.bin", kNames), rounds);
  const double distinct = AssignMs(ScatteredNames("%06d a long name.text", kNames), rounds);
  std::printf("\nshort names alone, %d names, best of %d rounds\n", kNames, rounds);
  std::printf("  valid 8.3 names (f0000001.bin)                 %7.1f ms\n", valid);
  std::printf("  long names of one stem (file000001.bin)        %7.1f ms  %5.2fx\n", oneStem, oneStem / valid);
  std::printf("  long names of distinct stems (000001 a long..) %7.1f ms  %5.2fx  (target: within 2x)\n", distinct,
              distinct / valid);
}

// An empty directory under a parent of 100,000 long names: the scan's work is the title's.
void ReportTitles(const std::string& parent, int rounds) {
  const std::string plain = parent + "/../empty";
  double normal = 1e30, valid = 1e30, longFirst = 1e30, longAgain = 1e30;
  for (int r = 0; r < rounds; ++r) {
    if (::chdir(plain.c_str()) != 0) std::exit(1);
    normal = std::min(normal, Scan().ms);
    if (::chdir((parent + "/empty").c_str()) != 0) std::exit(1);
    valid = std::min(valid, Scan().ms);
    if (::chdir((parent + "/an empty folder").c_str()) != 0) std::exit(1);
    ScanProgram p;
    longFirst = std::min(longFirst, p.Scan().ms);
    longAgain = std::min(longAgain, p.Scan().ms);
  }
  std::printf("\nthe scan of an empty directory (its title), best of %d rounds\n", rounds);
  std::printf("  beside a few others                                  %7.2f ms\n", normal);
  std::printf("  'empty' under 100,000 long names                     %7.2f ms\n", valid);
  std::printf("  'an empty folder' there, first scan / next scan      %7.2f / %.2f ms\n", longFirst, longAgain);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string mode;
  bool useStrace = true, small = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-strace") == 0) useStrace = false;
    if (std::strcmp(argv[i], "--small") == 0) small = true;
    if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (i + 1 < argc && std::strcmp(argv[i], "--mode") == 0) mode = argv[i + 1];
  }
  if (!mode.empty()) {  // one run in the directory the parent made
    if (mode == "scan") Scan();
    if (mode == "floor") Floor();
    if (mode == "idle") ScanProgram();
    if (mode == "memory") MemoryMode();
    return 0;
  }

  const std::string root = (fs::temp_directory_path() / ("orbis-scan-bench-" + std::to_string(::getpid()))).string();
  std::vector<DirectorySet> sets;
  for (int files : {10000, 100000})
    for (bool shortNames : {true, false})
      if (files <= 10000 || !small)
        sets.push_back({files, shortNames, root + "/" + (shortNames ? "short" : "long") + std::to_string(files)});
  sets.insert(sets.begin() + 2, {10000, true, root + "/five10000", true});
  sets.insert(sets.begin() + 3, {10000, true, root + "/images10000", true, 1, "1.5x"});
  if (!small) sets.push_back({100000, true, root + "/plain100000", false, 0, "1.3x"});
  std::printf("building the directories in %s ...\n", root.c_str());
  for (const DirectorySet& set : sets) BuildDirectory(set);
  fs::create_directories(root + "/empty");
  // The parent of the title's directories: the largest of long names.
  std::string titleParent;
  for (const DirectorySet& set : sets)
    if (!set.shortNames) titleParent = set.path;
  fs::create_directories(titleParent + "/empty");
  fs::create_directories(titleParent + "/an empty folder");
  const std::string self = fs::absolute(argv[0]).string();

  ReportScans(sets, rounds, self, useStrace);
  ReportAliases(rounds);
  ReportTitles(titleParent, rounds);

  if (::chdir("/") != 0) return 1;
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
