// The four single-density images of other tools that the shared fixtures hold, described once:
// their directory and VTOC as the readers must show them, what check says of each, and the same
// image built here byte by byte (atr_builder.h), with each quirk, so that every clone tests them
// whether or not the fixtures are there:
// - dos2-sd.atr: DOS 2's total of 707 sectors; F0.BIN is an entry of one sector whose count is 0.
// - mydos-sd.atr: MyDOS's total of 708.
// - dos2-sd-empty-start0.atr: F0.BIN is an empty file of 0 sectors at start sector 0.
// - dos2-sd-nul-names.atr: names padded with NUL bytes in every entry but the last, and a VTOC
//   free count never updated from that of an empty disk.
// Their boot sectors hold bytes that are not the writer's fill (in the fixtures, two of them boot
// code). Every file is F<n>.BIN of n bytes, PatternBytes(n); F50000.BIN crosses the system area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atr_builder.h"
#include "image_test_support.h"

namespace orbis::imagetest {

struct ListedEntry {
  const char* name;  // the 11 characters of the entry, blank-padded, as the catalogue holds them
  size_t size;
  uint16_t sectors, start;
};

struct OtherToolImage {
  const char* fixture;  // its name among the shared fixtures
  System system;
  bool nulNames, freeNeverUpdated;
  uint16_t total, free;  // as the VTOC says
  std::vector<ListedEntry> entries;
  int checkStatus;                      // of orbisdisk-image check
  std::vector<std::string> checkLines;  // some of what check prints
};

inline const std::vector<OtherToolImage>& OtherToolImages() {
  static const std::vector<ListedEntry> seven = {
      {"F0      BIN", 0, 1, 4},     {"F1      BIN", 1, 1, 5},   {"F125    BIN", 125, 1, 6},
      {"F126    BIN", 126, 2, 7},   {"F250    BIN", 250, 2, 9}, {"F5000   BIN", 5000, 40, 11},
      {"F50000  BIN", 50000, 400, 51}};
  static const std::vector<ListedEntry> fromFour = {
      {"F1      BIN", 1, 1, 4},     {"F125    BIN", 125, 1, 5},    {"F126    BIN", 126, 2, 6},
      {"F250    BIN", 250, 2, 8},   {"F5000   BIN", 5000, 40, 10}, {"F50000  BIN", 50000, 400, 50}};
  static const std::vector<OtherToolImage> images = [] {
    std::vector<ListedEntry> emptyFirst = {{"F0      BIN", 0, 0, 0}};
    emptyFirst.insert(emptyFirst.end(), fromFour.begin(), fromFour.end());
    return std::vector<OtherToolImage>{
        {"dos2-sd.atr", System::kDos2, false, false, 707, 260, seven, 0,
         {"note: the VTOC counts 707 sectors, as DOS 2 does"}},
        {"mydos-sd.atr", System::kMyDos, false, false, 708, 261, seven, 0, {}},
        {"dos2-sd-empty-start0.atr", System::kDos2, false, false, 707, 261, emptyFirst, 0,
         {"note: F0.BIN: an empty file without a sector (start sector 0)"}},
        {"dos2-sd-nul-names.atr", System::kDos2, true, true, 707, 707, fromFour, 1,
         {"problem: the VTOC counts 707 free sectors; its bitmap marks 261",
          "note: F1.BIN: its name is padded with NUL bytes, which are read as blanks"}},
    };
  }();
  return images;
}

// The image of `image`'s kind, built here: each entry's file in consecutive data sectors from its
// start sector, over the system area (359, then 369).
inline std::vector<uint8_t> BuiltImage(const OtherToolImage& image) {
  AtrBuilder b(testing::atr::kSingle, image.system);
  for (size_t i = 0; i < image.entries.size(); ++i) {
    const ListedEntry& e = image.entries[i];
    std::string name = e.name;
    if (image.nulNames && i + 1 < image.entries.size()) {
      for (size_t end : {size_t{8}, size_t{11}})
        for (size_t k = end; k > 0 && (name[k - 1] == ' ' || name[k - 1] == '\0'); --k) name[k - 1] = '\0';
    }
    const int index = static_cast<int>(i);
    if (e.sectors == 0) {
      b.Entry(index, name, 0x42, 0, e.start);
      continue;
    }
    std::vector<uint16_t> chain;
    for (uint16_t s = e.start; chain.size() < e.sectors; s = s == 359 ? 369 : static_cast<uint16_t>(s + 1))
      chain.push_back(s);
    b.File(index, name, 0x42, chain, PatternBytes(e.size));
  }
  if (image.freeNeverUpdated) b.FreeCountNeverUpdated();
  return b.Finish();
}

}  // namespace orbis::imagetest
