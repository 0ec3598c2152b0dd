// The check, in the order of the image: header, VTOC, directory, chains, and the bitmap against
// the chains. A damaged chain leaves the sectors after the damage unaccounted for, so the sectors
// that no file uses and the VTOC's sums are judged only when every chain could be followed.
#include "image/image_check.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "image/entry_names.h"
#include "image/sector_chains.h"

namespace orbis {
namespace {

// A Checker goes once over a loaded image and gathers its findings as text, leaving the image
// untouched. The stages share state, so their order matters: Chains records in owner_ which entry
// holds each sector, and BitmapAgainstChains then compares that map with the VTOC. Two further
// values carry over between stages: chainsBroken_, raised wherever an entry's sectors are not
// fully or not uniquely known, and vtocProblems_, the number of VTOC problems so far. Both silence
// later tests that would only repeat an earlier finding or draw on incomplete data.
constexpr uint32_t kPaddingBytes = 384;  // at the end of the older 184,336-byte placement

std::string Sectors(uint32_t first, uint32_t last) {
  return first == last ? "sector " + std::to_string(first)
                       : "sectors " + std::to_string(first) + " to " + std::to_string(last);
}

// "1 free sector", "2 free sectors".
std::string CountOf(uint32_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Keeps references into the image, which must outlive it. Run moves the findings out, so one
// Checker serves one run.
class Checker {
 public:
  // Sectors are numbered from 1, so owner_ gets one element more than there are sectors and can be
  // indexed by sector number: 720 sectors make 721 elements.
  explicit Checker(const LoadedImage& image)
      : im_(image), g_(*image.geometry), layout_(LayoutOf(image.geometry->density)),
        owner_(static_cast<size_t>(image.geometry->sectors) + 1, -1) {}

  std::vector<CheckFinding> Run() {
    if (im_.sign != FileSystemSign::kDos) {  // what else it holds is no DOS's to check
      // The ATR header does not depend on the file system, so it is checked even when nothing else
      // can be.
      Header();
      Problem(im_.sign == FileSystemSign::kSpartaDos ? "no DOS 2 / MyDOS file system (SpartaDOS)"
                                                     : "no DOS 2 / MyDOS file system: the VTOC has code " +
                                                           std::to_string(im_.vtoc[0]) + " and a total of " +
                                                           std::to_string(im_.TotalSectors()) + " sectors");
      return std::move(out_);
    }
    if (im_.placementUnclear)
      Problem("the sector chains fit neither placement of 184336-byte double density (256-byte boot sectors, or "
              "128-byte ones and 384 bytes of padding at the end); the image is checked in the first");
    Header();
    Vtoc();
    Directory();
    Names();
    Chains();
    BitmapAgainstChains();
    return std::move(out_);
  }

 private:
  void Problem(std::string text) { out_.push_back({true, std::move(text)}); }
  void Note(std::string text) { out_.push_back({false, std::move(text)}); }
  // For problems of the VTOC itself. The count lets BitmapAgainstChains leave out its closing sum
  // when a VTOC problem is already reported.
  void VtocProblem(std::string text) {
    ++vtocProblems_;
    Problem(std::move(text));
  }

  // One line per run of sectors from `first` to `last` for which `pick` holds.
  void Runs(uint32_t first, uint32_t last, const std::function<bool(uint32_t)>& pick, const std::string& what) {
    for (uint32_t s = first; s <= last; ++s) {
      if (!pick(s)) continue;
      uint32_t end = s;
      while (end < last && pick(end + 1)) ++end;
      VtocProblem(Sectors(s, end) + " " + what);
      // The loop's ++s goes on at end + 1, which is past the range or known to fail `pick`. With
      // 5, 6, 7 and 9 picked from 1 to 10, the lines are "sectors 5 to 7" and "sector 9".
      s = end;
    }
  }

  void Header() {
    const uint8_t* h = im_.bytes.data();
    if (!HasAtrSignature(h)) Problem("the header does not begin with the ATR signature 96 02");
    // The size is split in the header: its low 16 bits are in bytes 2 and 3, the next 8 bits in
    // byte 6. It counts 16-byte units, not bytes.
    uint32_t paragraphs = static_cast<uint32_t>(h[2] | h[3] << 8 | h[6] << 16);
    uint32_t expected = static_cast<uint32_t>(g_.fileSize - kHeaderSize) / kRecordSize;
    // For the 184,336-byte file, 184,320 bytes after the header make 11,520 units, and without the
    // padding 11,520 - 24 = 11,496. A header in 8-byte units would say 23,040. The first two
    // differences from `expected` tested below give notes; what is left is a problem.
    const uint32_t unpadded = expected - kPaddingBytes / kRecordSize;
    if (paragraphs == 2 * expected) {
      Note("the header counts the image in 8-byte units, as some tools write it");
    } else if (g_.layout == ImageLayout::kOlderDouble && paragraphs == unpadded) {
      Note("the header counts the sectors without the 384 bytes of padding at the end");
    } else if (paragraphs != expected) {
      Problem("the header gives " + std::to_string(static_cast<uint64_t>(paragraphs) * kRecordSize) +
              " bytes of sectors; the file holds " + std::to_string(g_.fileSize - kHeaderSize));
    }
    uint32_t sectorSize = static_cast<uint32_t>(h[4] | h[5] << 8);
    if (sectorSize != static_cast<uint32_t>(g_.sectorSize))
      Problem("the header gives sectors of " + std::to_string(sectorSize) + " bytes; an image of this size has " +
              std::to_string(g_.sectorSize) + "-byte sectors");
  }

  void Vtoc() {
    uint8_t code = im_.vtoc[0];
    // The drive's enhanced layout is used by more than one file system, so either code passes
    // there. The other layouts accept exactly one.
    bool codeOk = g_.layout == ImageLayout::kDriveEnhanced ? (code == 2 || code == 3)
                                                            : code == (g_.layout == ImageLayout::kEnhanced ? 3 : 2);
    if (!codeOk)
      VtocProblem("the VTOC code is " + std::to_string(code) + "; this layout has " +
                  (g_.layout == ImageLayout::kEnhanced ? "3" : g_.layout == ImageLayout::kDriveEnhanced ? "2 or 3" : "2"));
    uint32_t capacity = 0;
    // Counted sector by sector through IsDataSector, so the capacity follows the file system found
    // on the image and not just its size.
    for (uint32_t s = 1; s <= static_cast<uint32_t>(g_.sectors); ++s) capacity += im_.IsDataSector(s) ? 1 : 0;
    if (im_.system == FileSystemKind::kDos2) Note("the VTOC counts 707 sectors, as DOS 2 does: sector 720 stays unused");
    uint32_t total = im_.TotalSectors();
    if (total != capacity)
      VtocProblem("the VTOC counts " + CountOf(total, "sector") + "; this layout has " + CountOf(capacity, "data sector"));
    // The sectors whose bits are read: every one on DOS 2.5 (with the second VTOC), else those of
    // the bitmap.
    uint32_t bitmapLast = static_cast<uint32_t>(g_.sectors);
    if (im_.system == FileSystemKind::kDos25) {
      // DOS 2.5 keeps two free counts, one for sectors up to 719 and one for those from 720 to
      // just before the second VTOC. Each is held against its own part of the bitmap.
      FreeCount("the VTOC", 0, kDos2LastDataSector, VtocFree(im_.vtoc));
      const uint8_t* second = im_.SystemSector(kSecondVtocSector);
      FreeCount("the second VTOC", kDos2LastDataSector + 1, kSecondVtocSector - 1, SecondVtocFree(second));
      // The second VTOC starts with the bits of sector 48, so the matching bytes begin 48 / 8 = 6
      // into the first bitmap, at VTOC byte 16. Sectors 48 to 719 are 672 bits, or 84 bytes,
      // ending at byte 99.
      if (std::memcmp(second, im_.vtoc + kVtocBitmapStart + kSecondVtocFirstSector / 8, kSecondVtocCopyBytes) != 0)
        VtocProblem("the second VTOC's copy of the bitmap of sectors 48 to 719 differs from the VTOC");
    } else {
      // DOS 2's bitmap ends with sector 719 (VTOC byte 99); the bits of the VTOC's other bytes,
      // for sectors past the image or (DOS 2) sector 720 and up, are read by nothing.
      if (im_.system == FileSystemKind::kDos2) bitmapLast = kDos2LastDataSector;
      FreeCount("the VTOC", 0, bitmapLast, VtocFree(im_.vtoc));
      // The last sector for which the VTOC has a bit: with 128 bytes, (128 - 10) * 8 - 1 = 943.
      // Bits set between bitmapLast and here give a note only and leave vtocProblems_ alone, so
      // the later sum is still judged.
      uint32_t covered = static_cast<uint32_t>((layout_.vtocLength - kVtocBitmapStart) * 8 - 1);
      bool junk = false;
      for (uint32_t s = bitmapLast + 1; s <= covered; ++s) junk = junk || im_.MarkedFree(s);
      if (junk)
        Note(im_.system == FileSystemKind::kDos2
                 ? "the VTOC bytes past DOS 2's bitmap (100 and up) are not zero; DOS 2 leaves them so and reads nothing there"
                 : "the VTOC marks sectors past the end of the image free, which nothing reads");
    }
    // Starts at 0 because the bitmap has a bit for sector 0, though sector numbers begin at 1.
    Runs(0, bitmapLast, [&](uint32_t s) { return !im_.IsDataSector(s) && im_.MarkedFree(s); },
         "marked free, though not data sectors");
  }

  // Compares a stored free count with the bits set from `first` to `last`, both included. Every
  // set bit counts, also one of a sector that is not for data.
  void FreeCount(const std::string& which, uint32_t first, uint32_t last, uint32_t counted) {
    uint32_t bits = 0;
    for (uint32_t s = first; s <= last; ++s) bits += im_.MarkedFree(s) ? 1 : 0;
    if (bits != counted)
      VtocProblem(which + " counts " + CountOf(counted, "free sector") + "; its bitmap marks " +
                  std::to_string(bits));
  }

  // Every directory read: the main one (-1) and each sub-directory that could be read.
  std::vector<int> Directories() const {
    // Elsewhere -1 stands for the main directory and any other value is an index into im_.files.
    // Faulty sub-directories are left out here and reported from im_.faults.
    std::vector<int> d = {-1};
    for (size_t k = 0; k < im_.files.size(); ++k)
      if (im_.files[k].kind == EntryKind::kSubdirectory && !im_.Faulty(k)) d.push_back(static_cast<int>(k));
    return d;
  }

  void Directory() {
    for (int d : Directories()) {
      // Starts anew for each directory. Only a never-used entry sets it: a file after a deleted
      // entry is fine, a file after a free one is reported.
      bool afterUnused = false;
      for (int i = 0; i < kDirectoryEntries; ++i) {
        DirectoryEntry e = DecodeEntry(im_.bytes.data() + im_.EntryOffset(d, i));
        std::string entry = PrintedEntryPlace(im_, d, i);
        switch (KindOfEntry(g_, e.flags)) {
          case EntryKind::kFree: afterUnused = true; break;
          case EntryKind::kDeleted: break;
          case EntryKind::kFile:
          case EntryKind::kSubdirectory:
            if (afterUnused)
              Problem(PathOf(d, e.name) + ": its entry follows an unused one, where DOS stops reading the directory");
            break;
          case EntryKind::kOther:
            if (e.flags & kFlagOpen) {
              Problem(entry + " (" + PrintedEntryName(e.name) + ") is a file left open for writing (flags " + PrintedFlags(e.flags) +
                      "), not read as a file");
            } else {
              Note(entry + " has flags " + PrintedFlags(e.flags) + " and is not read as a file");
            }
            break;
        }
      }
    }
    for (const FaultySubdirectory& f : im_.faults) {
      // The files inside are unknown, so their sectors would otherwise be reported as marked in
      // use without an owner.
      chainsBroken_ = true;
      Problem(PrintedEntryPath(im_, f.entry) + ": a sub-directory that cannot be read: " + SubdirectoryFaultWords(im_, f.entry));
    }
  }

  // The printed path of a name in directory `d`.
  std::string PathOf(int d, const char name[11]) const {
    return d < 0 ? PrintedEntryName(name) : PrintedEntryPath(im_, static_cast<size_t>(d)) + ">" + PrintedEntryName(name);
  }

  void Names() {
    // Keyed by directory and extracted name: equal names in different directories do not clash,
    // while entries whose stored bytes differ do clash if they extract to the same name.
    std::map<std::pair<int, std::string>, std::string> seen;
    for (size_t k = 0; k < im_.files.size(); ++k) {
      const StoredEntry& f = im_.files[k];
      std::string label = PrintedEntryPath(im_, k);
      if (std::memchr(f.name, '\0', sizeof f.name) != nullptr)
        Note(label + ": its name is padded with NUL bytes, which are read as blanks");
      if (f.index < 0) Problem(label + ": its entry lies in the unused half of a directory sector");
      std::string name = ExtractName(f.name);
      if (name.empty()) {
        Problem(label + ": not a valid 8.3 name, so it cannot be extracted");
      } else if (!seen.emplace(std::make_pair(f.parent, name), label).second) {
        Problem("two entries are named " + label + ": extracting both would write one over the other");
      }
    }
  }

  // Sector s belongs to owner `who` (an entry's label); false when another owner had it already.
  bool Own(uint32_t s, int who) {
    // The first owner keeps a contested sector. crossed_ holds each pair already reported, so two
    // files sharing thirty sectors give one line, naming the first shared one. An owner meeting
    // its own sector again is no conflict, and used_ does not count it twice.
    int& owner = owner_[s];
    if (owner >= 0 && owner != who) {
      if (crossed_.emplace(owner, who).second)
        Problem(owners_[static_cast<size_t>(who)] + " and " + owners_[static_cast<size_t>(owner)] + " both use sector " +
                std::to_string(s));
      chainsBroken_ = true;
      return false;
    }
    if (owner < 0) ++used_;
    owner = who;
    return true;
  }

  // The index returned is what owner_ stores. Chains calls this first for each file, empty ones
  // included, so a file's owner number equals its index in im_.files.
  int NewOwner(std::string label) {
    owners_.push_back(std::move(label));
    return static_cast<int>(owners_.size()) - 1;
  }

  void Chains() {
    for (size_t k = 0; k < im_.files.size(); ++k) {
      const StoredEntry& f = im_.files[k];
      const int who = NewOwner(PrintedEntryPath(im_, k));
      // Refers into owners_, so no NewOwner call may come while it is in use: growing the vector
      // could move the strings.
      const std::string& label = owners_.back();
      // A sub-directory only claims its sectors; the tests of data area, file number and count
      // below are for files.
      if (f.kind == EntryKind::kSubdirectory) {
        if (!im_.Faulty(k))
          for (uint16_t s : WalkSectors(im_, f).sectors) Own(s, who);
        continue;
      }
      if (f.startSector == 0 && f.sectorCount == 0) {
        Note(label + ": an empty file without a sector (start sector 0), as some tools write it");
        continue;
      }
      ChainWalk w = WalkChain(im_, f);
      if (w.Damaged()) {
        // The sectors reached before the damage are still claimed below, so conflicts over them
        // are found.
        chainsBroken_ = true;
        Problem(label + ": " + DamageWords(w.damage, w.damageSector));
      }
      // Each kind of fault is reported once per file, at the first sector showing it; otherwise
      // one wrong number could give a line for every sector of a long chain.
      bool outside = false, numbered = false;
      for (size_t j = 0; j < w.sectors.size(); ++j) {
        uint32_t s = w.sectors[j];
        Own(s, who);
        if (!outside && !im_.IsDataSector(s)) {
          outside = true;
          Problem(label + ": its chain runs through sector " + std::to_string(s) + ", which is not a data sector");
        }
        // Skipped for files with long links, and for entries in the unused half of a directory
        // sector, which have no number to compare with.
        if (!numbered && !(f.flags & kLongLinkFlag) && f.index >= 0 && w.fileNumbers[j] != f.index) {
          numbered = true;
          Problem(label + ": sector " + std::to_string(s) + " carries file number " + std::to_string(w.fileNumbers[j]) +
                  ", its entry is number " + std::to_string(f.index));
        }
      }
      // A damaged chain is cut short, so its length says nothing about the entry's count.
      if (!w.Damaged() && w.sectors.size() != f.sectorCount)
        Problem(label + ": its entry counts " + CountOf(f.sectorCount, "sector") + "; its chain has " +
                std::to_string(w.sectors.size()));
    }
    // The sectors of entries that are not files (a file left open, say) are in use too.
    for (const StoredEntry& e : im_.others) {
      ChainWalk w = WalkSectors(im_, e);
      if (w.Damaged()) {
        // Unlike a damaged file, such an entry claims none of its sectors and gets no line here,
        // but the flag stops the search for unowned ones.
        chainsBroken_ = true;
        continue;
      }
      const int who = NewOwner(PrintedEntryPlace(im_, e.parent, e.index) + " (" + PrintedEntryName(e.name) + ")");
      for (uint16_t s : w.sectors) Own(s, who);
    }
  }

  void BitmapAgainstChains() {
    const uint32_t last = static_cast<uint32_t>(g_.sectors);
    for (uint32_t s = 1; s <= last; ++s) {
      // Runs is not used because a run must also end where the owner changes: if A holds 40 to 42
      // and B 43 to 44, all marked free, two lines result. This test stands even with broken
      // chains, as a sector known to be held should not be marked free.
      if (owner_[s] < 0 || !im_.MarkedFree(s)) continue;
      uint32_t end = s;
      while (end < last && owner_[end + 1] == owner_[s] && im_.MarkedFree(end + 1)) ++end;
      VtocProblem(Sectors(s, end) + " in use by " + owners_[static_cast<size_t>(owner_[s])] + " but marked free");
      s = end;
    }
    if (chainsBroken_) return;
    Runs(1, last, [&](uint32_t s) { return im_.IsDataSector(s) && owner_[s] < 0 && !im_.MarkedFree(s); },
         "marked in use, but no file uses them");
    // Every data sector should be either free or used: with a total of 707 and 600 free, the files
    // must hold 107. Any VTOC problem, including those just found above, would upset this sum and
    // so suppresses it.
    if (vtocProblems_ == 0 && im_.FreeSectors() + used_ != im_.TotalSectors())
      Problem("the VTOC counts " + CountOf(im_.FreeSectors(), "free sector") + " and the files use " +
              std::to_string(used_) + ": together not its total of " + std::to_string(im_.TotalSectors()));
  }

  const LoadedImage& im_;
  const ImageGeometry& g_;
  const DensityLayout& layout_;
  std::vector<int> owner_;          // sector -> index into owners_, or -1
  std::vector<std::string> owners_; // the entries that hold sectors, as problem lines name them
  // Pairs of owners_ indexes, the earlier owner first.
  std::set<std::pair<int, int>> crossed_;
  // Distinct sectors with an owner, sub-directories and non-file entries included.
  uint32_t used_ = 0;
  int vtocProblems_ = 0;
  bool chainsBroken_ = false;
  std::vector<CheckFinding> out_;
};

}  // namespace

// Each call uses a fresh Checker, so nothing carries over from one image to the next.
std::vector<CheckFinding> CheckImage(const LoadedImage& image) {
  Checker checker(image);
  return checker.Run();
}

}  // namespace orbis
