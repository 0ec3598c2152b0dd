// The extractor: the image read with one read, each file followed in memory into one buffer and
// handed to the target whole.
#include "image/file_extraction.h"

#include <algorithm>
#include <cstring>

#include "dos/short_names.h"
#include "image/sector_chains.h"

namespace orbis {
namespace {

std::string Printable(std::string_view s) {
  std::string out(s);
  // The cast matters where char is signed: a byte from 0x80 on would be negative there, compare as
  // less than 0x20 and turn into "?".
  for (char& ch : out)
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return out;
}

std::string ImageWords(const DiskFile& image) { return "IMAGE " + UpperDosName(StripFillBlanks(image.name)); }

// Only fills in the result; the caller has to stop the extraction itself. `entry` counts from 0,
// unlike the number given to the progress report.
void Fatal(ExtractResult& result, int code, const std::string& who, int entry) {
  result.fatal = true;
  result.dosError = code;
  result.fatalEntry = entry;
  result.message = Printable(who) + ": DOS ERROR " + std::to_string(code);
}

// For outcomes other than kWritten and kFailed, which the caller deals with first.
ExtractSkip SkipOf(ExtractTarget::Outcome outcome) {
  return outcome == ExtractTarget::Outcome::kIsTheImage ? ExtractSkip::kIsTheImage : ExtractSkip::kNameRefused;
}

}  // namespace

ExtractedFile ReadEntryFile(const LoadedImage& image, const AtariEntry& entry, std::vector<uint8_t>& data) {
  StoredEntry stored;
  stored.flags = entry.flags;
  stored.sectorCount = entry.sectorCount;
  stored.startSector = entry.startSector;
  std::memcpy(stored.name, entry.name, sizeof stored.name);
  return ReadEntryFile(image, stored, data);
}

ExtractedFile ReadEntryFile(const LoadedImage& image, const StoredEntry& entry, std::vector<uint8_t>& data) {
  ExtractedFile file;
  file.outputName = OutputNameOf(entry.name);
  file.dosName = DosOutputName(file.outputName);
  data.clear();
  if (file.dosName.empty()) {
    file.skip = ExtractSkip::kBadName;
    return file;
  }
  // Room for the sectors the entry counts, at most those of the image, at once: the buffer is
  // not moved while it fills, and the next entries use it again.
  const uint32_t counted = std::min<uint32_t>(entry.sectorCount, static_cast<uint32_t>(image.geometry->sectors));
  // The cap keeps a false count from claiming memory: with 720 sectors of 125 data bytes, a count
  // of 65,535 reserves 90,000 bytes instead of 8,191,875.
  data.reserve(static_cast<size_t>(counted) * static_cast<size_t>(image.geometry->dataBytes));
  const ChainWalk walk = WalkChain(image, entry, &data);
  if (walk.Damaged()) {
    // The walk may have gathered bytes before it met the damage; they are dropped so that no
    // caller can take part of a file for the whole.
    data.clear();
    file.skip = walk.damage;
    file.sector = walk.damageSector;
    return file;
  }
  file.bytes = walk.bytes;
  return file;
}

ExtractResult ExtractEntries(Dos& dos, const LoadedImage& image, const DiskFile& imageFile,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress,
                             ExtractTarget& target) {
  ExtractResult result;
  result.files.reserve(entriesInSelectionOrder.size());
  std::vector<uint8_t> data;
  for (size_t i = 0; i < entriesInSelectionOrder.size(); ++i) {
    const AtariEntry& entry = *entriesInSelectionOrder[i];
    // Reported before the entry is read, so an entry that ends up skipped has been announced too.
    progress.Report(ImageStep::kExtracting, OutputNameOf(entry.name), static_cast<int>(i) + 1);
    ExtractedFile file = ReadEntryFile(image, entry, data);
    if (file.Extracted()) {
      int code = 0;
      const ExtractTarget::Outcome outcome = target.Write(dos, imageFile, file.dosName, data.data(), data.size(), code);
      if (outcome == ExtractTarget::Outcome::kFailed) {
        Fatal(result, code, file.dosName, static_cast<int>(i));
        break;
      }
      if (outcome != ExtractTarget::Outcome::kWritten) {
        file.skip = SkipOf(outcome);
        file.dosError = code;
        // ReadEntryFile had set this to the length of the chain, but nothing was written.
        file.bytes = 0;
      }
    }
    result.files.push_back(std::move(file));
  }
  return result;
}

ExtractResult ExtractEntries(Dos& dos, const DiskFile& image, const ImageGeometry& geometry,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress,
                             ExtractTarget& target) {
  ExtractResult result;
  DiskFile f = image;
  dos.FileOpenRead(f, kRecordSize);
  if (int code = dos.FileIoError()) {
    Fatal(result, code, ImageWords(image), -1);
    return result;
  }
  // Whatever the file holds up to the size of its layout: a sector past its end is the damage of
  // the file that names it.
  LoadedImage whole;
  // The directory tree stays empty: the entries come from the caller, and following a chain takes
  // just the geometry and the bytes.
  whole.geometry = &geometry;
  whole.bytes.resize(static_cast<size_t>(geometry.fileSize));
  uint32_t got = 0;
  dos.FileReadBlock(f, whole.bytes.data(), static_cast<uint32_t>(whole.bytes.size() / kRecordSize), got);
  if (int code = dos.FileIoError()) {
    dos.FileClose(f);
    // Takes up the code of the close; the read's own code is already in `code` and is the one
    // reported.
    dos.FileIoError();
    Fatal(result, code, ImageWords(image), -1);
    return result;
  }
  // `got` counts records, not bytes: 5,000 records of 16 leave 80,000 bytes. Without the cut, the
  // zeros that resize put in would pass for sectors of a file that ends early.
  whole.bytes.resize(static_cast<size_t>(got) * kRecordSize);
  // `f` is handed on rather than `image`, since the target expects the open file; it is closed
  // only after the last entry.
  result = ExtractEntries(dos, whole, f, entriesInSelectionOrder, progress, target);
  dos.FileClose(f);
  dos.FileIoError();  // a file only read has nothing to lose on closing
  return result;
}

int ExtractResult::Skipped() const {
  int n = 0;
  for (const ExtractedFile& f : files) n += f.Extracted() ? 0 : 1;
  return n;
}

std::string OutputNameOf(const char name[11]) {
  std::string out(12, ' ');
  // Characters 0 to 7 keep their place and 8 to 10 move up by one, which leaves position 8 for the
  // dot.
  for (int i = 0; i < 11; ++i) out[i < 8 ? i : i + 1] = name[i] == '\0' ? ' ' : name[i];
  out[8] = '.';
  return out;
}

std::string DosOutputName(std::string_view outputName) {
  std::string name;
  // Blanks go wherever they stand, not just at the end: "A B     .TXT" becomes "AB.TXT".
  for (char ch : outputName)
    if (ch != ' ' && ch != '\0') name += ch;
  // "README  .   " has become "README." here and loses its dot; a name of blanks alone is down to
  // "." and ends up empty.
  if (!name.empty() && name.back() == '.') name.pop_back();
  name = UpperDosName(name);
  return IsValidDosName(name) ? name : std::string();
}

ExtractTarget::Outcome CurrentDirectoryTarget::Write(Dos& dos, const DiskFile& image, const std::string& dosName,
                                                     const uint8_t* data, size_t n, int& dosError) {
  // Has to come before FileCreate, while nothing has been done under that name.
  if (dos.SameHostFile(image, dosName)) return Outcome::kIsTheImage;
  DiskFile out;
  dos.FileAssign(out, dosName);
  // A record size of 1 makes the count given to FileWriteBlock a number of bytes.
  dos.FileCreate(out, 1);
  if (int code = dos.FileIoError()) {
    dosError = code;
    // These three codes are put down to the name, so the entries after it still get their turn;
    // any other code ends the extraction.
    return code == kDosFileNotFound || code == kDosPathNotFound || code == kDosAccessDenied ? Outcome::kNameRefused
                                                                                              : Outcome::kFailed;
  }
  dos.FileWriteBlock(out, data, static_cast<uint32_t>(n));
  if (int code = dos.FileIoError()) {
    // Abandoned, not closed, because closing would complete the output; the write's code was
    // fetched before this call.
    dos.FileAbandon(out);
    dosError = code;
    return Outcome::kFailed;
  }
  dos.FileClose(out);
  // Unlike the close of a file only read, this one can still fail the output, so kWritten is
  // returned only after it.
  if (int code = dos.FileIoError()) {
    dosError = code;
    return Outcome::kFailed;
  }
  return Outcome::kWritten;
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
