// The images the end-to-end scripts show on the screen, built byte by byte as the tests build
// them (atr_builder.h):
//
// orbis_test_images DIR EXPECT: writes into DIR the images of other tools' layouts, and into
// EXPECT the files each holds, for the extracted ones to be compared with:
//   DOUBLE.ATR  183,952 bytes, DOS 2.0D: A.BIN, ACROSS.DAT (over the system area)
//   DOS25.ATR   133,136 bytes, DOS 2.5: LOW.BIN, HIGH.DAT (flags 0x03, above sector 719)
//   MYDOS.ATR   133,136 bytes, MyDOS: TOP.DAT (16-bit links up to sector 1,040)
//   OLDER.ATR   184,336 bytes in the older placement: OLD.BIN, LAST.BIN (sector 720)
//   SUBS.ATR    92,176 bytes, MyDOS: README.TXT, the sub-directory GAMES (PAC.COM), Z.BIN
//
// orbis_test_images --other-tools DIR: writes into DIR the single-density images of other tools
// that the tests build (other_tools_images.h), under the names of the shared fixtures.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "atr_builder.h"
#include "other_tools_images.h"

namespace {

namespace atr = orbis::testing::atr;

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

struct Maker {
  std::string dir, expect;
  bool ok = true;
  // A file of the image at `sectors`, and its bytes under expect/.
  void File(atr::Builder& b, uint32_t directory, int index, const char* stored, uint8_t flags,
            const std::vector<uint16_t>& sectors, size_t size, unsigned salt, const char* name) {
    std::vector<uint8_t> data = atr::Pattern(size, salt);
    b.File(directory, index, stored, flags, sectors, data);
    ok = Write(expect + "/" + name, data) && ok;
  }
  void Image(const char* name, atr::Builder& b) { ok = Write(dir + "/" + name, b.Finish()) && ok; }
};

bool LayoutImages(const std::string& dir, const std::string& expect) {
  Maker m{dir, expect};
  atr::Builder dd(atr::kCommonDouble, atr::System::kDos2);
  m.File(dd, 361, 0, "A       BIN", 0x42, atr::Run(4, 6), 700, 1, "A.BIN");
  m.File(dd, 361, 1, "ACROSS  DAT", 0x42, {358, 359, 369}, 253 * 3, 2, "ACROSS.DAT");
  m.Image("DOUBLE.ATR", dd);
  atr::Builder dos25(atr::kDriveEnhanced, atr::System::kDos25);
  m.File(dos25, 361, 0, "LOW     BIN", 0x42, atr::Run(4, 6), 300, 3, "LOW.BIN");
  m.File(dos25, 361, 1, "HIGH    DAT", 0x03, {718, 719, 721, 900, 1023}, 125 * 4 + 9, 4, "HIGH.DAT");
  m.Image("DOS25.ATR", dos25);
  atr::Builder mydos(atr::kDriveEnhanced, atr::System::kMyDos);
  m.File(mydos, 361, 0, "TOP     DAT", 0x46, {1023, 1024, 1039, 1040}, 125 * 3 + 1, 5, "TOP.DAT");
  m.Image("MYDOS.ATR", mydos);
  atr::Builder older(atr::kOlderDouble, atr::System::kMyDos);
  m.File(older, 361, 0, "OLD     BIN", 0x42, atr::Run(4, 7), 1000, 6, "OLD.BIN");
  m.File(older, 361, 1, "LAST    BIN", 0x42, {720}, 40, 7, "LAST.BIN");
  m.Image("OLDER.ATR", older);
  atr::Builder subs(atr::kSingle, atr::System::kMyDos);
  m.File(subs, 361, 0, "README  TXT", 0x42, atr::Run(4, 5), 200, 8, "README.TXT");
  subs.Subdirectory(361, 1, "GAMES      ", 20);
  m.File(subs, 20, 0, "PAC     COM", 0x42, {30}, 90, 9, "PAC.COM");
  m.File(subs, 361, 2, "Z       BIN", 0x42, {6}, 20, 10, "Z.BIN");
  m.Image("SUBS.ATR", subs);
  return m.ok;
}

bool OtherToolsImages(const std::string& dir) {
  using namespace orbis::imagetest;
  bool ok = true;
  for (const OtherToolImage& image : OtherToolImages()) ok = Write(dir + "/" + image.fixture, BuiltImage(image)) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool otherTools = argc == 3 && std::string(argv[1]) == "--other-tools";
  if (argc != 3) {
    std::fprintf(stderr, "usage: orbis_test_images DIR EXPECT | orbis_test_images --other-tools DIR\n");
    return 2;
  }
  const bool ok = otherTools ? OtherToolsImages(argv[2]) : LayoutImages(argv[1], argv[2]);
  if (!ok) std::fprintf(stderr, "orbis_test_images: cannot write into %s\n", argv[otherTools ? 2 : 1]);
  return ok ? 0 : 1;
}
