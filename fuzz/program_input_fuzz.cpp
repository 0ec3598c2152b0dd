// Fuzzes the whole program with what a user can do: the input bytes become keys, clicks, held
// buttons and wheel steps on the headless back end, and the real program runs them from start-up
// to the end of the input, in a scratch directory with sub-directories, files of mixed sizes and
// images of every density (one of them damaged), copied afresh for each input. Every screen it
// shows must keep the layout's fixed cells, and nothing may be written beside that directory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/headless_backend.h"
#include "dos/short_names.h"
#include "image/image_writer.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;
using namespace orbis;

fs::path scratch;

void WriteFile(const fs::path& path, size_t size, unsigned salt) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 31 + salt) & 0xFF));
}

void MakeImage(const std::string& name, Density density, const std::vector<size_t>& sizes) {
  Dos dos;
  std::vector<ImageSource> sources;
  for (size_t i = 0; i < sizes.size(); ++i) {
    ImageSource s;
    s.name = "SRC" + std::to_string(i);
    WriteFile(s.name, sizes[i], static_cast<unsigned>(i));
    s.size = static_cast<int32_t>(sizes[i]);
    sources.push_back(s);
  }
  NoProgress quiet;
  std::string padded = name;
  PadBaseName(padded);
  WriteImage(dos, density, padded, sources, quiet);
  for (const ImageSource& s : sources) fs::remove(s.name);
}

// The directory every input starts in, kept as a template and copied afresh for each input.
void MakeScratch() {
  char pattern[] = "/tmp/orbis-program-fuzz-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  scratch = pattern;
  fs::create_directories(scratch / "TEMPLATE" / "SUB" / "DEEP");
  fs::current_path(scratch / "TEMPLATE");
  for (int i = 0; i < 30; ++i) WriteFile("FILE" + std::to_string(i) + ".BIN", static_cast<size_t>(i) * 997, i);
  WriteFile("EMPTY.DAT", 0, 0);
  WriteFile("SUB/INNER.TXT", 300, 1);
  MakeImage("SINGLE.ATR", kSingleDensity, {0, 125, 126, 50000});
  MakeImage("ENH.ATR", kEnhancedDensity, {1000, 2000});
  MakeImage("DOUBLE.ATR", kDoubleDensity, {300, 700});
  // A damaged image: its chains loop and its names hold control bytes.
  MakeImage("BROKEN.ATR", kSingleDensity, {600, 600});
  std::fstream broken("BROKEN.ATR", std::ios::in | std::ios::out | std::ios::binary);
  broken.seekp(16 + 3 * 128 + 125);
  broken.put(0);
  broken.put(4);
  broken.seekp(46096 + 5);
  broken.write("\x0a\x0d\x08\x1b[2J", 8);
  broken.close();
  WriteFile("NOTIMAGE.ATR", 143376, 9);
  std::atexit([] {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(scratch, ignored);
  });
}

// The work directory copied afresh from the template. The fuzzer's own timer signal interrupts
// a copy now and then (its handler does not restart calls): that copy is made again.
void FreshWorkDirectory() {
  for (;;) {
    std::error_code err;
    fs::remove_all(scratch / "WORK", err);
    if (!err) fs::copy(scratch / "TEMPLATE", scratch / "WORK", fs::copy_options::recursive, err);
    if (!err) return;
    if (err != std::errc::interrupted) {
      std::fprintf(stderr, "program_input_fuzz: the work directory cannot be made: %s\n", err.message().c_str());
      std::abort();
    }
  }
}

// A headless back end that checks every screen presented: the frames' corners stay where they are.
class CheckingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const TextScreen& screen, const CursorView& cursor, const PointerView& pointer) override {
    HeadlessBackend::Present(screen, cursor, pointer);
    if (screen.rows != 50) return;
    const bool help = screen.At(7, 3).ch == 0xC9;  // the help box's corner
    if (!help && (screen.At(0, 4).ch != 0xC9 || screen.At(79, 32).ch != 0xBC)) std::abort();
    if (screen.At(1, 48).ch != 'S' || screen.At(78, 48).ch != 'S') std::abort();  // "STATUS:" ... ":STATUS"
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (scratch.empty()) MakeScratch();
  fs::current_path(scratch);
  FreshWorkDirectory();
  fs::current_path(scratch / "WORK");

  CheckingBackend backend(50, true);
  // Each input byte is one thing the user does; a few take the next byte as their argument.
  static const uint8_t kScanCodes[] = {72, 80, 73, 81, 71, 79, 75, 77, 59, 82};
  static const char kKeys[] = " \rACXSEDFHRacxsedfh.\b\x1b" "1z";  // no Q: the end of the input ends it
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
    const int column = 1 + arg % 80, row = 1 + (arg * 7) % 50;
    switch (b % 8) {
      case 0: backend.ExtendedKey(kScanCodes[(b >> 3) % sizeof kScanCodes], 10); break;
      case 1: case 2: backend.Key(static_cast<uint8_t>(kKeys[(b >> 3) % (sizeof kKeys - 1)]), 10); break;
      case 3: backend.Click(column, row, (b & 8) ? kRightButton : kLeftButton, 20); ++i; break;
      case 4: backend.MouseWheel(column, row, (b & 8) ? -1 : +1, 10); ++i; break;
      case 5: backend.MousePress(column, row, kLeftButton, 10); ++i; break;
      case 6: backend.MouseRelease(column, row, (b & 8) ? kRightButton : kLeftButton, 10); ++i; break;
      case 7: backend.Key(static_cast<uint8_t>(32 + (b >> 3) % 95), 10); break;  // typed text
    }
  }
  {
    Platform platform(backend, 8u << 20);
    Program program(platform);
    RunProgram(program);
  }
  // Nothing may have been written outside the directory the program was in.
  for (const auto& e : fs::directory_iterator(scratch))
    if (e.path().filename() != "WORK" && e.path().filename() != "TEMPLATE") std::abort();
  return 0;
}
