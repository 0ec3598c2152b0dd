// A small byte-level builder of ATR images as other tools lay them out, for tests: the header,
// boot sectors of arbitrary bytes, files as chains of linked data sectors in any sectors given,
// directory entries (NUL-padded names and empty entries included) and a VTOC counted from the
// sectors used. It knows the layout from its own numbers and shares no code with the image writer,
// so that what the writer and the readers agree on wrongly cannot hide here.
//
// Boot sectors are three 128-byte sectors in every layout it builds (single density, the 1,040
// sectors of enhanced density, double density with short boot sectors).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbis::imagetest {

enum class System { kDos2, kMyDos, kDos25 };

class AtrBuilder {
 public:
  AtrBuilder(int32_t fileSize, int sectorSize, int sectors, System system)
      : bytes_(static_cast<size_t>(fileSize)), sectorSize_(sectorSize), sectors_(sectors), system_(system) {
    bytes_[0] = 0x96;
    bytes_[1] = 0x02;
    uint32_t paragraphs = static_cast<uint32_t>(fileSize - 16) / 16;
    bytes_[2] = static_cast<uint8_t>(paragraphs);
    bytes_[3] = static_cast<uint8_t>(paragraphs >> 8);
    bytes_[6] = static_cast<uint8_t>(paragraphs >> 16);
    bytes_[4] = static_cast<uint8_t>(sectorSize);
    bytes_[5] = static_cast<uint8_t>(sectorSize >> 8);
    // Boot sectors of bytes of no meaning, unlike the writer's fill, so that a test sees whether
    // they are kept.
    for (size_t i = 0; i < 3 * 128; ++i) bytes_[16 + i] = static_cast<uint8_t>((i * 151 + 29) ^ (i >> 3));
    used_.assign(static_cast<size_t>(sectors) + 1, false);
  }

  uint8_t* Sector(uint32_t n) {
    size_t at = n <= 3 ? 16 + (n - 1) * 128 : 16 + 3 * 128 + (n - 4) * static_cast<size_t>(sectorSize_);
    return bytes_.data() + at;
  }

  // A file in the sectors given, in that order, under directory entry `index`; `name11` is the
  // entry's 11 name bytes as stored (NULs included).
  void File(int index, const std::string& name11, uint8_t flags, const std::vector<uint16_t>& sectors,
            const std::vector<uint8_t>& data) {
    const int room = sectorSize_ - 3;
    size_t at = 0;
    for (size_t k = 0; k < sectors.size(); ++k) {
      uint8_t* s = Sector(sectors[k]);
      size_t n = std::min(data.size() - at, static_cast<size_t>(room));
      if (n > 0) std::memcpy(s, data.data() + at, n);
      at += n;
      uint16_t next = k + 1 < sectors.size() ? sectors[k + 1] : 0;
      uint8_t* tail = s + sectorSize_ - 3;
      if (flags & 0x04) {  // MyDOS's 16-bit links, without a file number
        tail[0] = static_cast<uint8_t>(next >> 8);
      } else {
        tail[0] = static_cast<uint8_t>(index << 2 | (next >> 8 & 3));
      }
      tail[1] = static_cast<uint8_t>(next);
      tail[2] = static_cast<uint8_t>(n);
      used_[sectors[k]] = true;
    }
    Entry(index, name11, flags, static_cast<uint16_t>(sectors.size()), sectors.empty() ? 0 : sectors[0]);
  }

  // A directory entry as it stands, whatever sectors it names.
  void Entry(int index, const std::string& name11, uint8_t flags, uint16_t count, uint16_t start) {
    uint8_t* e = Sector(361 + static_cast<uint32_t>(index) / 8) + (index % 8) * 16;
    e[0] = flags;
    e[1] = static_cast<uint8_t>(count);
    e[2] = static_cast<uint8_t>(count >> 8);
    e[3] = static_cast<uint8_t>(start);
    e[4] = static_cast<uint8_t>(start >> 8);
    std::memcpy(e + 5, name11.data(), std::min<size_t>(name11.size(), 11));
  }

  // The VTOC keeps the free count of an empty disk, as a tool that never updates it leaves it.
  void FreeCountNeverUpdated() { freeNeverUpdated_ = true; }

  bool IsData(uint32_t s) const {
    switch (system_) {
      case System::kDos2: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719);
      case System::kDos25: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719) || (s >= 721 && s <= 1023);
      case System::kMyDos:
        return sectors_ == 1040 ? (s >= 4 && s <= 358) || (s >= 369 && s <= 1040) : (s >= 4 && s <= 359) || (s >= 369 && s <= 720);
    }
    return false;
  }

  // The VTOC (and DOS 2.5's second one) for the files written.
  std::vector<uint8_t> Finish() {
    uint8_t vtoc[256] = {};
    uint32_t total = 0, freeLow = 0, freeHigh = 0;
    for (uint32_t s = 1; s <= static_cast<uint32_t>(sectors_); ++s) {
      if (!IsData(s)) continue;
      ++total;
      if (used_[s]) continue;
      (s > 719 && system_ == System::kDos25 ? freeHigh : freeLow) += 1;
      if (system_ != System::kDos25 || s <= 719) vtoc[10 + s / 8] |= static_cast<uint8_t>(0x80 >> (s % 8));
    }
    if (freeNeverUpdated_) freeLow = total;
    vtoc[0] = sectors_ == 1040 && system_ == System::kMyDos ? 3 : 2;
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
        if (IsData(s) && !used_[s]) second[s / 8 - 6] |= static_cast<uint8_t>(0x80 >> (s % 8));
      second[122] = static_cast<uint8_t>(freeHigh);
      second[123] = static_cast<uint8_t>(freeHigh >> 8);
    }
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  int sectorSize_, sectors_;
  System system_;
  std::vector<bool> used_;
  bool freeNeverUpdated_ = false;
};

// Sectors first to last.
inline std::vector<uint16_t> Sectors(uint16_t first, uint16_t last) {
  std::vector<uint16_t> v;
  for (uint32_t s = first; s <= last; ++s) v.push_back(static_cast<uint16_t>(s));
  return v;
}
inline std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace orbis::imagetest
