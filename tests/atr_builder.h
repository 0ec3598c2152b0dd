// ATR images built and read byte by byte from the facts of the formats, independently of the
// engine, as other tools write and read them: DOS 2, DOS 2.5 and MyDOS file systems in the
// layouts of this program and of other tools, MyDOS sub-directories (an entry flagged 0x10 whose
// 8 sectors in a row hold 64 more entries), entries of any flags and names as given (NUL padding
// included), a VTOC counted from the sectors used (or with the free count of an empty disk, as a
// tool that never updates it leaves it), boot sectors of bytes that are no fill, and the older
// placement of a 184,336-byte double-density image (128-byte boot sectors, then 384 bytes of
// padding at the end). It shares no code with the image writer, so that what the writer and the
// readers agree on wrongly cannot hide here. The reader lists a directory tree and reads each
// file by its chain, as another tool would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbis::testing::atr {

struct Shape {
  int32_t fileSize;
  int sectorSize;
  int sectors;
  bool shortBoot;  // sectors 1 to 3 hold 128 bytes each; else every sector its full size, but for
                   // 256-byte sectors the system sectors 358 to 368 lie where the short boot puts them
};
inline constexpr Shape kSingle{92176, 128, 720, true};
inline constexpr Shape kEnhanced{143376, 128, 1120, true};        // this program's 1,120 sectors
inline constexpr Shape kDouble{184336, 256, 720, false};          // this program's double density
inline constexpr Shape kCommonDouble{183952, 256, 720, true};     // 128-byte boot sectors
inline constexpr Shape kDriveEnhanced{133136, 128, 1040, true};   // a 1050 drive's 1,040 sectors
inline constexpr Shape kOlderDouble{184336, 256, 720, true};      // and 384 bytes of padding

enum class System { kDos2, kMyDos, kDos25 };

// The byte at which sector n begins.
inline size_t SectorAt(const Shape& shape, uint32_t n) {
  const size_t size = static_cast<size_t>(shape.sectorSize);
  if (shape.sectorSize == 256 && !shape.shortBoot && (n < 358 || n > 368)) return 16 + (n - 1) * size;
  if (n <= 3) return 16 + (n - 1) * 128;
  return 16 + 3 * 128 + (n - 4) * size;
}

class Builder {
 public:
  Builder(const Shape& shape, System system) : shape_(shape), system_(system), bytes_(static_cast<size_t>(shape.fileSize)) {
    bytes_[0] = 0x96;
    bytes_[1] = 0x02;
    uint32_t paragraphs = static_cast<uint32_t>(shape.fileSize - 16) / 16;  // the older placement's padding too
    bytes_[2] = static_cast<uint8_t>(paragraphs);
    bytes_[3] = static_cast<uint8_t>(paragraphs >> 8);
    bytes_[6] = static_cast<uint8_t>(paragraphs >> 16);
    bytes_[4] = static_cast<uint8_t>(shape.sectorSize);
    bytes_[5] = static_cast<uint8_t>(shape.sectorSize >> 8);
    // Boot sectors of bytes of no meaning, unlike the writer's fill, so that a test sees whether
    // they are kept.
    for (size_t i = 0; i < 3 * 128; ++i) bytes_[16 + i] = static_cast<uint8_t>((i * 151 + 29) ^ (i >> 3));
    held_.assign(static_cast<size_t>(shape.sectors) + 1, false);
  }

  uint8_t* Sector(uint32_t n) { return bytes_.data() + SectorAt(shape_, n); }
  // The VTOC keeps the free count of an empty disk, as a tool that never updates it leaves it.
  void FreeCountNeverUpdated() { freeNeverUpdated_ = true; }
  void Hold(uint32_t s) { held_[s] = true; }

  // The 16 bytes of entry `index` of the directory whose first sector is `directory` (361: the main
  // one), in the first 128 bytes of its sectors.
  uint8_t* EntryBytes(uint32_t directory, int index) { return Sector(directory + static_cast<uint32_t>(index) / 8) + (index % 8) * 16; }
  void Entry(uint32_t directory, int index, uint8_t flags, const std::string& name11, uint16_t count, uint16_t start) {
    uint8_t* e = EntryBytes(directory, index);
    e[0] = flags;
    e[1] = static_cast<uint8_t>(count);
    e[2] = static_cast<uint8_t>(count >> 8);
    e[3] = static_cast<uint8_t>(start);
    e[4] = static_cast<uint8_t>(start >> 8);
    std::memcpy(e + 5, name11.data(), std::min<size_t>(name11.size(), 11));
  }

  // A chain through `sectors` holding `data`: 10-bit links with file number `fileNumber`, or the
  // 16-bit links of flag 0x04; the last byte of each sector counts its bytes.
  void Chain(int fileNumber, uint8_t flags, const std::vector<uint16_t>& sectors, const std::vector<uint8_t>& data) {
    const size_t room = static_cast<size_t>(shape_.sectorSize) - 3;
    size_t at = 0;
    for (size_t k = 0; k < sectors.size(); ++k) {
      uint8_t* s = Sector(sectors[k]);
      size_t n = std::min(data.size() - at, room);
      if (n > 0) std::memcpy(s, data.data() + at, n);
      at += n;
      uint16_t next = k + 1 < sectors.size() ? sectors[k + 1] : 0;
      uint8_t* tail = s + shape_.sectorSize - 3;
      tail[0] = (flags & 0x04) ? static_cast<uint8_t>(next >> 8) : static_cast<uint8_t>(fileNumber << 2 | (next >> 8 & 3));
      tail[1] = static_cast<uint8_t>(next);
      tail[2] = static_cast<uint8_t>(n);
      held_[sectors[k]] = true;
    }
  }

  void File(uint32_t directory, int index, const std::string& name11, uint8_t flags, const std::vector<uint16_t>& sectors,
            const std::vector<uint8_t>& data) {
    Chain(index, flags, sectors, data);
    Entry(directory, index, flags, name11, static_cast<uint16_t>(sectors.size()), sectors.empty() ? 0 : sectors[0]);
  }

  // A MyDOS sub-directory in sectors first to first + 7, as MyDOS makes one: flags 0x10, 8 sectors.
  void Subdirectory(uint32_t directory, int index, const std::string& name11, uint16_t first) {
    Entry(directory, index, 0x10, name11, 8, first);
    for (uint32_t s = first; s < first + 8u; ++s) {
      std::memset(Sector(s), 0, static_cast<size_t>(shape_.sectorSize));
      held_[s] = true;
    }
  }

  bool IsData(uint32_t s) const {
    switch (system_) {
      case System::kDos2: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719);
      case System::kDos25: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719) || (s >= 721 && s <= 1023);
      case System::kMyDos:
        if (shape_.sectors == 1040) return (s >= 4 && s <= 358) || (s >= 369 && s <= 1040);
        if (shape_.sectors == 1120) return (s >= 4 && s <= 358) || (s >= 369 && s <= 1024);
        if (shape_.sectorSize == 256 && !shape_.shortBoot) return (s >= 4 && s <= 357) || (s >= 369 && s <= 720);
        return (s >= 4 && s <= 359) || (s >= 369 && s <= 720);
    }
    return false;
  }

  // The VTOC (and DOS 2.5's second one) for the sectors held.
  std::vector<uint8_t> Finish() {
    uint8_t vtoc[256] = {};
    uint32_t total = 0, freeLow = 0, freeHigh = 0;
    for (uint32_t s = 1; s <= static_cast<uint32_t>(shape_.sectors); ++s) {
      if (!IsData(s)) continue;
      ++total;
      if (held_[s]) continue;
      (s > 719 && system_ == System::kDos25 ? freeHigh : freeLow) += 1;
      if (system_ != System::kDos25 || s <= 719) vtoc[10 + s / 8] |= static_cast<uint8_t>(0x80 >> (s % 8));
    }
    if (freeNeverUpdated_) freeLow = total;
    vtoc[0] = shape_.sectors > 720 && system_ == System::kMyDos ? 3 : 2;
    vtoc[1] = static_cast<uint8_t>(total);
    vtoc[2] = static_cast<uint8_t>(total >> 8);
    vtoc[3] = static_cast<uint8_t>(freeLow);
    vtoc[4] = static_cast<uint8_t>(freeLow >> 8);
    std::memcpy(Sector(360), vtoc, 128);
    if (vtoc[0] == 3) std::memcpy(Sector(359), vtoc + 128, 128);
    if (system_ == System::kDos25) {
      uint8_t* second = Sector(1024);
      std::memcpy(second, vtoc + 16, 84);
      for (uint32_t s = 720; s <= 1023; ++s)
        if (IsData(s) && !held_[s]) second[s / 8 - 6] |= static_cast<uint8_t>(0x80 >> (s % 8));
      second[122] = static_cast<uint8_t>(freeHigh);
      second[123] = static_cast<uint8_t>(freeHigh >> 8);
    }
    return bytes_;
  }

 private:
  Shape shape_;
  System system_;
  std::vector<uint8_t> bytes_;
  std::vector<bool> held_;
  bool freeNeverUpdated_ = false;
};

inline std::vector<uint16_t> Run(uint16_t first, uint16_t last) {
  std::vector<uint16_t> v;
  for (uint32_t s = first; s <= last; ++s) v.push_back(static_cast<uint16_t>(s));
  return v;
}

// Byte i of a test file of n bytes (the rule of the shared fixtures), shifted by `salt`.
inline std::vector<uint8_t> Pattern(size_t n, unsigned salt = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 31 + n * 7 + 11 + salt) % 256);
  return v;
}

// A MyDOS disk with sub-directories: README.TXT (140 bytes, sectors 4 and 5); GAMES (sectors 6 to
// 13) holding PAC.COM (251 bytes, salt 1, sectors 14 to 16) and ARCADE (17 to 24), which holds
// INV.COM (30 bytes, salt 2, sector 25); DOCS (376 to 383), empty.
inline Builder GamesTree(const Shape& shape) {
  Builder b(shape, System::kMyDos);
  b.File(361, 0, "README  TXT", 0x42, Run(4, 5), Pattern(140));
  b.Subdirectory(361, 1, "GAMES      ", 6);
  b.File(6, 0, "PAC     COM", 0x42, Run(14, 16), Pattern(251, 1));
  b.Subdirectory(6, 1, "ARCADE     ", 17);
  b.File(17, 0, "INV     COM", 0x42, {25}, Pattern(30, 2));
  b.Subdirectory(361, 2, "DOCS       ", 376);
  return b;
}

// A SpartaDOS disk: an ATR of `shape` whose sector 1 holds SpartaDOS's fields (its directory's
// sector map at bytes 9 and 10, its count of sectors at 11 and 12, its revision 0x20 at byte 32);
// the sectors where DOS 2 keeps its VTOC and directory hold SpartaDOS's data.
inline std::vector<uint8_t> SpartaDosImage(const Shape& shape) {
  Builder b(shape, System::kMyDos);
  std::vector<uint8_t> image = b.Finish();
  std::memset(image.data() + SectorAt(shape, 360), 0, 128);
  uint8_t* s1 = image.data() + SectorAt(shape, 1);
  const uint8_t fields[33] = {0x00, 0x03, 0x00, 0x30, 0xE0, 0x07, 0x4C, 0x80, 0x30, 0x06, 0x00,
                              static_cast<uint8_t>(shape.sectors), static_cast<uint8_t>(shape.sectors >> 8), 0x10, 0x02,
                              0x01, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 'S', 'P', 'A', 'R', 'T', 'A', ' ', ' ', 0x28,
                              0x80, 0x20};
  std::memcpy(s1, fields, sizeof fields);
  return image;
}

// One entry of a listing: its path ("SUB>INNER.TXT"; names without their fill), its 16 bytes, and
// for a file its bytes and the sectors of its chain.
struct Listed {
  std::string path;
  uint8_t flags = 0;
  uint16_t count = 0, start = 0;
  std::vector<uint8_t> entry;
  std::vector<uint8_t> data;
  std::vector<uint16_t> sectors;
  bool broken = false;  // the chain could not be followed
};

inline std::string NameOf(const uint8_t* e) {
  std::string base, ext;
  for (int i = 5; i < 13; ++i)
    if (e[i] != ' ' && e[i] != 0) base += static_cast<char>(e[i]);
  for (int i = 13; i < 16; ++i)
    if (e[i] != ' ' && e[i] != 0) ext += static_cast<char>(e[i]);
  return ext.empty() ? base : base + "." + ext;
}

// Lists the directory tree of an image: every entry in use (neither 0 nor deleted), sub-directories
// followed by what they hold, files read by their chains.
inline void ListDirectory(const std::vector<uint8_t>& image, const Shape& shape, uint32_t first, const std::string& prefix,
                          std::vector<Listed>& out, int depth = 0) {
  if (depth > 16) return;
  for (int i = 0; i < 64; ++i) {
    const uint8_t* e = image.data() + SectorAt(shape, first + static_cast<uint32_t>(i) / 8) + (i % 8) * 16;
    if (e[0] == 0 || (e[0] & 0x80)) continue;
    Listed l;
    l.path = prefix + NameOf(e);
    l.flags = e[0];
    l.count = static_cast<uint16_t>(e[1] | e[2] << 8);
    l.start = static_cast<uint16_t>(e[3] | e[4] << 8);
    l.entry.assign(e, e + 16);
    if (e[0] & 0x10) {
      out.push_back(l);
      ListDirectory(image, shape, l.start, l.path + ">", out, depth + 1);
      continue;
    }
    for (uint32_t n = l.start; n != 0;) {
      if (n > static_cast<uint32_t>(shape.sectors) || l.sectors.size() > 1100) {
        l.broken = true;
        break;
      }
      const uint8_t* s = image.data() + SectorAt(shape, n);
      const uint8_t* tail = s + shape.sectorSize - 3;
      l.sectors.push_back(static_cast<uint16_t>(n));
      size_t count = tail[2];
      if (count <= static_cast<size_t>(shape.sectorSize) - 3) l.data.insert(l.data.end(), s, s + count);
      n = (e[0] & 0x04) ? static_cast<uint32_t>(tail[0] << 8 | tail[1]) : static_cast<uint32_t>((tail[0] & 3) << 8 | tail[1]);
    }
    out.push_back(l);
  }
}

inline std::vector<Listed> ListTree(const std::vector<uint8_t>& image, const Shape& shape) {
  std::vector<Listed> out;
  ListDirectory(image, shape, 361, "", out);
  return out;
}

// The bytes of sector n.
inline std::vector<uint8_t> SectorBytes(const std::vector<uint8_t>& image, const Shape& shape, uint32_t n) {
  size_t at = SectorAt(shape, n);
  return std::vector<uint8_t>(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at) + shape.sectorSize);
}

}  // namespace orbis::testing::atr

namespace orbis::imagetest {

using System = testing::atr::System;

// The builder with the main directory's entries by index.
class AtrBuilder : public testing::atr::Builder {
 public:
  using Builder::Builder;
  // A file in the sectors given, in that order, under entry `index` of the main directory;
  // `name11` is the entry's 11 name bytes as stored (NULs included).
  void File(int index, const std::string& name11, uint8_t flags, const std::vector<uint16_t>& sectors,
            const std::vector<uint8_t>& data) {
    Builder::File(361, index, name11, flags, sectors, data);
  }
  // A directory entry of the main directory as it stands, whatever sectors it names.
  void Entry(int index, const std::string& name11, uint8_t flags, uint16_t count, uint16_t start) {
    Builder::Entry(361, index, flags, name11, count, start);
  }
};

// Sectors first to last.
inline std::vector<uint16_t> Sectors(uint16_t first, uint16_t last) { return testing::atr::Run(first, last); }
inline std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace orbis::imagetest
