// The extractor: one fixed sector buffer, a bitmap of the sectors a chain has followed, and one
// block write of each sector's count of bytes to the PC file.
#include "image/file_extraction.h"

#include <cstring>

#include "platform/short_names.h"

namespace orbis {
namespace {

// Bounds visited_, which CopyChain indexes by sector number; a layout with more sectors needs this
// raised first.
constexpr int kMaxSectors = 1120;  // the most sectors of any layout read

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative and turn
// into '?' along with the control characters.
std::string Printable(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

// One object serves one extraction: Run moves result_ out and nothing resets it. The image stays
// open throughout, while out_ is bound anew for each entry and the two buffers are reused.
class Extractor {
 public:
  Extractor(Dos& dos, const ImageGeometry& geometry, ImageProgress& progress, ExtractTarget& target)
      : dos_(dos), geometry_(geometry), progress_(progress), target_(target) {}

  ExtractResult Run(const DiskFile& imageBinding, const std::vector<const AtariEntry*>& entries) {
    image_ = imageBinding;
    dos_.FileOpenRead(image_, kRecordSize);
    if (int code = dos_.FileIoError()) {
      Fatal(code, "IMAGE " + UpperDosName(StripFillBlanks(imageBinding.name)), -1);
      return std::move(result_);
    }
    result_.files.reserve(entries.size());
    // Progress numbers count from 1, while fatalEntry counts from 0. A skipped file lets the loop
    // go on; only a fatal failure stops it.
    for (size_t i = 0; i < entries.size() && !result_.fatal; ++i) ExtractOne(*entries[i], static_cast<int>(i) + 1);
    dos_.FileClose(image_);
    dos_.FileIoError();  // a file only read has nothing to lose on closing
    return std::move(result_);
  }

 private:
  // Each path either adds one record to result_.files or sets fatal, which Here() relies on. The
  // name checks come before FileCreate, so those skips have no output to abandon.
  void ExtractOne(const AtariEntry& entry, int number) {
    ExtractedFile file;
    file.outputName = OutputNameOf(entry.name);
    file.dosName = DosOutputName(file.outputName);
    progress_.Report(ImageStep::kExtracting, file.outputName, number);
    if (file.dosName.empty()) return Skip(file, ExtractSkip::kBadName, 0);
    // Writing it would replace the image while it is read.
    if (!target_.Bind(dos_, image_, file.dosName, out_)) return Skip(file, ExtractSkip::kIsTheImage, 0);
    dos_.FileCreate(out_, 1);
    // These three codes are taken as trouble with this one name and skip the entry; any other code
    // ends the run.
    if (int code = dos_.FileIoError()) {
      if (code == kDosFileNotFound || code == kDosPathNotFound || code == kDosAccessDenied) {
        file.dosError = code;
        return Skip(file, ExtractSkip::kNameRefused, 0);
      }
      return Fatal(code, file.dosName, Here());
    }
    // Start 0 with count 0 bypasses the chain and closes as an empty file; start 0 with count 5
    // goes in and is skipped as out of range. When CopyChain returns false it has already recorded
    // the outcome.
    if (!(entry.startSector == 0 && entry.sectorCount == 0) && !CopyChain(entry, file)) return;
    dos_.FileClose(out_);
    if (int code = dos_.FileIoError()) return Fatal(code, file.dosName, Here());
    result_.files.push_back(std::move(file));
  }

  // Copies the chain of `entry` into out_; false when the file was skipped or a failure ended all.
  bool CopyChain(const AtariEntry& entry, ExtractedFile& file) {
    // Cleared for each entry, so a sector shared by two files does not count as a loop.
    std::memset(visited_, 0, sizeof visited_);
    const uint32_t r = static_cast<uint32_t>(geometry_.sectorSize / kRecordSize);
    for (uint32_t n = entry.startSector;;) {
      // Must come before the bitmap and the seek, which both use n. A 0 here can only be the start
      // sector, because a link of 0 ends the loop below.
      if (n == 0 || n > static_cast<uint32_t>(geometry_.sectors)) return Damaged(file, ExtractSkip::kSectorOutOfRange, n);
      // One bit per sector: sector 361 is bit 1 of byte 45. As each pass must mark a new sector,
      // even a looping chain ends after at most geometry_.sectors passes.
      if (visited_[n / 8] & (1u << (n % 8))) return Damaged(file, ExtractSkip::kChainLoops, n);
      visited_[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
      dos_.FileSeek(image_, RecordOfSector(geometry_, n));
      uint32_t got = 0;
      dos_.FileReadBlock(image_, sector_, r, got);
      int code = dos_.FileIoError();
      // A short read without an error code also means the image ends early. That skips one file,
      // while other read errors end the run.
      if (code == kDosReadPastEnd || (code == 0 && got < r)) return Damaged(file, ExtractSkip::kImageTooShort, n);
      if (code) {
        dos_.FileAbandon(out_);
        Fatal(code, "IMAGE " + UpperDosName(StripFillBlanks(image_.name)), -1);
        return false;
      }
      SectorLink link = ReadLink(sector_, geometry_.sectorSize, entry.flags);
      // Checked before writing, so that the link bytes behind the data area are never copied as
      // file content.
      if (link.count > geometry_.dataBytes) return Damaged(file, ExtractSkip::kCountTooLarge, n);
      dos_.FileWriteBlock(out_, sector_, link.count);
      if (int wcode = dos_.FileIoError()) {
        dos_.FileAbandon(out_);
        Fatal(wcode, file.dosName, Here());
        return false;
      }
      file.bytes += link.count;
      n = link.next;
      // The chain alone decides the file's length; entry.sectorCount is not compared with it.
      if (n == 0) return true;
    }
  }

  bool Damaged(ExtractedFile& file, ExtractSkip why, uint32_t sector) {
    dos_.FileAbandon(out_);
    // Clears any code left by abandoning, which the check after the next FileCreate would
    // otherwise take for its own.
    dos_.FileIoError();
    file.bytes = 0;
    Skip(file, why, sector);
    return false;
  }

  // Moves `file` away, so callers must set its fields first and not use it afterwards. The sector
  // fits 16 bits, as start sectors and links are no wider.
  void Skip(ExtractedFile& file, ExtractSkip why, uint32_t sector) {
    file.skip = why;
    file.sector = static_cast<uint16_t>(sector);
    result_.files.push_back(std::move(file));
  }

  // The place in the selection of the entry being extracted.
  int Here() const { return static_cast<int>(result_.files.size()); }

  void Fatal(int code, const std::string& who, int entry) {
    // With two entries recorded the size is 2, the zero-based place of the third; valid only until
    // the current entry is added.
    result_.fatal = true;
    result_.dosError = code;
    result_.fatalEntry = entry;
    result_.message = Printable(who) + ": DOS ERROR " + std::to_string(code);
  }

  Dos& dos_;
  const ImageGeometry& geometry_;
  ImageProgress& progress_;
  ExtractTarget& target_;
  DiskFile image_, out_;
  uint8_t sector_[kMaxSectorSize];
  uint8_t visited_[kMaxSectors / 8 + 1];
  ExtractResult result_;
};

}  // namespace

int ExtractResult::Skipped() const {
  int n = 0;
  for (const ExtractedFile& f : files) n += f.Extracted() ? 0 : 1;
  return n;
}

std::string OutputNameOf(const char name[11]) {
  std::string out(12, ' ');
  // Characters 0 to 7 keep their place and 8 to 10 move up by one, leaving index 8 for the dot.
  for (int i = 0; i < 11; ++i) out[i < 8 ? i : i + 1] = name[i] == '\0' ? ' ' : name[i];
  out[8] = '.';
  return out;
}

// Blanks go wherever they stand, so "A B     .C  " becomes "AB.C", and two different stored names
// can end up as one DOS name.
std::string DosOutputName(std::string_view outputName) {
  std::string name;
  for (char ch : outputName)
    if (ch != ' ' && ch != '\0') name += ch;
  if (!name.empty() && name.back() == '.') name.pop_back();
  name = UpperDosName(name);
  return IsValidDosName(name) ? name : std::string();
}

std::string SkipText(const ExtractedFile& file) {
  std::string who = file.dosName.empty() ? "\"" + Printable(file.outputName) + "\"" : file.dosName;
  std::string at = std::to_string(file.sector);
  switch (file.skip) {
    case ExtractSkip::kNone: return who + ": EXTRACTED";
    case ExtractSkip::kBadName: return who + ": INVALID FILE NAME, NOT EXTRACTED";
    case ExtractSkip::kNameRefused:
      return who + ": CANNOT BE CREATED (DOS ERROR " + std::to_string(file.dosError) + "), NOT EXTRACTED";
    case ExtractSkip::kChainLoops: return who + ": DAMAGED, SECTOR CHAIN LOOPS AT SECTOR " + at + ", NOT EXTRACTED";
    case ExtractSkip::kSectorOutOfRange: return who + ": DAMAGED, SECTOR " + at + " IS NOT IN THE IMAGE, NOT EXTRACTED";
    case ExtractSkip::kCountTooLarge: return who + ": DAMAGED, BAD BYTE COUNT IN SECTOR " + at + ", NOT EXTRACTED";
    case ExtractSkip::kIsTheImage: return who + ": IS THE IMAGE BEING READ, NOT EXTRACTED";
    case ExtractSkip::kImageTooShort:
      return who + ": DAMAGED, SECTOR " + at + " LIES PAST THE END OF THE IMAGE, NOT EXTRACTED";
  }
  return who;
}

// On false `out` is left unbound, so the caller must not create it.
bool CurrentDirectoryTarget::Bind(Dos& dos, const DiskFile& image, const std::string& dosName, DiskFile& out) {
  if (dos.SameHostFile(image, dosName)) return false;
  dos.FileAssign(out, dosName);
  return true;
}

ExtractResult ExtractEntries(Dos& dos, const DiskFile& image, const ImageGeometry& geometry,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress,
                             ExtractTarget& target) {
  // A fresh Extractor for each call, since its result and state are not reset.
  Extractor extractor(dos, geometry, progress, target);
  return extractor.Run(image, entriesInSelectionOrder);
}

ExtractResult ExtractEntries(Dos& dos, const DiskFile& image, Density density,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress) {
  CurrentDirectoryTarget here;
  return ExtractEntries(dos, image, GeometryOf(density), entriesInSelectionOrder, progress, here);
}

ExtractResult ExtractEntries(Dos& dos, std::string_view imageName, Density density,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress) {
  DiskFile image;
  dos.FileAssign(image, imageName);
  return ExtractEntries(dos, image, density, entriesInSelectionOrder, progress);
}

}  // namespace orbis
