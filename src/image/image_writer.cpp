// The image writer: header, boot sectors, the files as chains of data sectors in order, the free
// sectors, the VTOC and the directory, through one sector buffer and buffered record writes.
#include "image/image_writer.h"

#include <algorithm>
#include <cstring>

#include "dos/short_names.h"

namespace orbis {
namespace {

// Writes a disk image front to back and then returns to fill in its tables. The public functions
// check the limits first and hand the work to a Writer, which puts out the header, the boot
// sectors, each file as a chain of linked sectors, and zeros for the rest. While writing the
// chains it records where each file starts, ends and how many sectors it takes, and the VTOC and
// the directory are made from those records afterwards. A pending DOS error is collected after a
// group of calls, and the first one found gives up both files and ends the run.
constexpr int kZeroBlockRecords = 256;
const uint8_t kZeroBlock[kZeroBlockRecords * kRecordSize] = {};

std::string DosNameOf(std::string_view name) { return UpperDosName(StripFillBlanks(name)); }

WriteResult Refusal(WriteRefusal why, std::string message, int file = -1) {
  WriteResult r;
  r.status = WriteStatus::kRefused;
  r.refusal = why;
  r.file = file;
  r.message = std::move(message);
  return r;
}

const char* DensityName(Density d) {
  return d == kEnhancedDensity ? "ENHANCED" : d == kDoubleDensity ? "DOUBLE" : "SINGLE";
}

// Serves for one image: the current sector, the used count and the result are not reset, so each
// image needs a new Writer. It keeps references to the layout, the sources and the observer, which
// must outlive it. The number of files must have been checked against kDirectoryEntries before,
// because the per-file arrays are indexed without a test.
class Writer {
 public:
  Writer(Dos& dos, const DensityLayout& layout, const std::vector<ImageSource>& files, ImageProgress& progress)
      : dos_(dos), layout_(layout), files_(files), progress_(progress) {}

  WriteResult Run(const DiskFile& imageBinding) {
    image_ = imageBinding;
    dos_.FileCreate(image_, kRecordSize);
    if (Failed(-1)) return result_;
    progress_.Report(ImageStep::kHeader, {}, 0);
    AtrHeader header = MakeAtrHeader(layout_);
    dos_.FileWriteRecord(image_, header.bytes);
    progress_.Report(ImageStep::kBootSectors, {}, 0);
    std::memset(sector_, kBootFill, sizeof sector_);
    // The fill goes out in pieces of at most 16 records; 24 records, for example, are written as
    // 16 and then 8.
    for (int left = layout_.bootRecords; left > 0; left -= 16) dos_.FileWriteBlock(image_, sector_, std::min(left, 16));
    if (Failed(-1)) return result_;
    cur_ = kFirstDataSector;
    for (size_t k = 0; k < files_.size(); ++k)
      if (!WriteFile(static_cast<int>(k))) return result_;
    progress_.Report(ImageStep::kFreeSectors, {}, 0);
    // Zeros from the current sector to the last one, both included: with cur_ at 10 of 720 sectors
    // that is 711 sectors. If the files ended before the system area, this also lays the zeros
    // under the VTOC and the directory.
    if (cur_ <= layout_.sectors) WriteZeros(static_cast<uint32_t>(layout_.sectors - cur_ + 1) * layout_.recordsPerSector);
    WriteVtoc();
    WriteDirectory();
    // This one seeks to a place of its own, so it has to come after the directory, which continues
    // from where the first VTOC ended.
    WriteSecondVtoc();
    if (Failed(-1)) return result_;
    dos_.FileClose(image_);
    // Closing can fail as well, and the result may say written only after this check.
    if (Failed(-1)) return result_;
    result_.sectorsUsed = used_;
    return result_;
  }

 private:
  void WriteZeros(uint32_t records) {
    while (records > 0) {
      uint32_t n = std::min<uint32_t>(records, kZeroBlockRecords);
      dos_.FileWriteBlock(image_, kZeroBlock, n);
      records -= n;
    }
  }

  // The next `want` bytes of file k into the sector buffer; false (and the result set) on a failure.
  bool ReadSource(const ImageSource& src, int k, int64_t offset, uint32_t want) {
    // Only sources in memory use the offset. A PC file is read in sequence and stands at the right
    // byte already, so the calls must come in order without gaps.
    if (src.bytes) {
      if (want > 0) std::memcpy(sector_, src.bytes->data() + offset, want);
      return true;
    }
    uint32_t got = 0;
    dos_.FileReadBlock(pc_, sector_, want, got);
    if (Failed(k)) return false;
    // The file was opened with records of one byte, so got counts bytes. Fewer than wanted means
    // the file has become shorter than listed.
    return got == want || SizeChanged(k);
  }

  // Writes one source as a chain and leaves cur_ at the sector where the next file begins. False
  // means that Fail has already set the result and the caller has only to return.
  bool WriteFile(int k) {
    const ImageSource& src = files_[static_cast<size_t>(k)];
    progress_.Report(ImageStep::kAddingFile, src.name, k + 1);
    if (src.bytes && src.bytes->size() != static_cast<size_t>(src.size)) return SizeChanged(k);
    if (!src.bytes) {
      if (src.hostPath.empty()) dos_.FileAssign(pc_, src.name); else dos_.FileAssignHostPath(pc_, src.hostPath);
      dos_.FileOpenRead(pc_, 1);
      if (Failed(k)) return false;
      // A time of 0 means that none was recorded, and the comparison is left out.
      if (src.time != 0 && dos_.FileTime(pc_) != src.time) {
        Fail(kDosTimeChanged, k);
        return false;
      }
    }
    starts_[k] = cur_;
    counts_[k] = static_cast<uint16_t>(StoredSectors(layout_, src));
    int64_t remaining = src.size;
    // The count is at least 1, so an empty file also passes here once and gets a sector with no
    // data and no successor. With 125 data bytes a sector, 300 bytes go out as 125, 125 and 50.
    for (uint32_t i = 0; i < counts_[k]; ++i) {
      uint16_t next = NextDataSector(layout_, cur_);
      uint32_t want = static_cast<uint32_t>(std::min<int64_t>(remaining, layout_.dataBytes));
      // Clears the boot fill or the data of the sector before, so that a short last sector ends in
      // zeros.
      std::memset(sector_, 0, sizeof sector_);
      if (!ReadSource(src, k, src.size - remaining, want)) return false;
      remaining -= want;
      // The link is packed after remaining has been reduced, so the sector that takes the last
      // bytes gets the successor 0, which ends the chain.
      PackLink(layout_, sector_, {static_cast<uint8_t>(k), remaining == 0 ? uint16_t{0} : next, static_cast<uint8_t>(want)});
      dos_.FileWriteBlock(image_, sector_, static_cast<uint32_t>(layout_.recordsPerSector));
      // The output runs in sequence while the chain jumps over the system area. Zeros are written
      // there now to keep the file position in step with cur_; the tables replace them later.
      if (cur_ == layout_.lastBeforeSystem) WriteZeros(static_cast<uint32_t>(layout_.systemRecords));
      // The gap sector is skipped by the chain too, and is filled as soon as the sector before it
      // has been written.
      if (layout_.gapSector != 0 && cur_ + 1 == layout_.gapSector) WriteZeros(static_cast<uint32_t>(layout_.recordsPerSector));
      if (Failed(-1)) return false;
      lasts_[k] = cur_;
      cur_ = next;
      ++used_;
    }
    if (src.bytes) return true;
    // All the listed bytes have been read by now. Trying for one more shows whether the file has
    // grown, which the loop above cannot notice.
    uint8_t extra;
    uint32_t got = 0;
    dos_.FileReadBlock(pc_, &extra, 1, got);
    if (Failed(k)) return false;
    if (got != 0) return SizeChanged(k);
    dos_.FileClose(pc_);
    return !Failed(k);
  }

  // Leaves the file position right behind the VTOC, where WriteDirectory goes on without a seek.
  // Nothing may be written between the two.
  void WriteVtoc() {
    progress_.Report(ImageStep::kVtoc, {}, 0);
    Vtoc vtoc = MakeVtoc(layout_, used_);
    dos_.FileSeek(image_, layout_.vtocRecord);
    // The second half of a long VTOC lies in front of the first half on the disk, so the halves go
    // out in reverse order.
    if (layout_.vtocLength == 256) dos_.FileWriteBlock(image_, vtoc.bytes + 128, 8);  // sector 359
    dos_.FileWriteBlock(image_, vtoc.bytes, 8);
  }

  // DOS 2.5's second VTOC, in sector 1,024, where the layout has one.
  void WriteSecondVtoc() {
    if (layout_.secondVtocSector == 0) return;
    Vtoc second = MakeSecondVtoc(layout_, used_);
    dos_.FileSeek(image_, RecordOfSector(layout_, layout_.secondVtocSector));
    dos_.FileWriteBlock(image_, second.bytes, 8);
  }

  // Writes only the entries in use; the places behind them keep the zeros laid down earlier. The
  // order of the sources is the order of the entries, and so matches the file number k in the
  // sector links.
  void WriteDirectory() {
    progress_.Report(ImageStep::kDirectory, {}, 0);
    uint8_t record[kRecordSize];
    for (size_t k = 0; k < files_.size(); ++k) {
      // In double density eight zero records precede each group of eight entries. Entry 9
      // therefore becomes record 25: 8 zeros, 8 entries, 8 zeros, then entries 8 and 9.
      if (layout_.density == kDoubleDensity && k % kEntriesPerBlock == 0) WriteZeros(8);
      DirectoryEntry e{};
      e.flags = files_[k].flags;
      // DOS 2.5 flags a file that reaches above the gap so that DOS 2 leaves it alone.
      if (layout_.secondVtocSector != 0 && lasts_[k] > layout_.gapSector) e.flags = static_cast<uint8_t>(0x03 | (e.flags & kFlagLocked));
      e.sectorCount = counts_[k];
      e.startSector = starts_[k];
      // A kept name is copied unchanged, but only when it has exactly the length of the field;
      // otherwise the name is made from the PC name.
      if (files_[k].entryName.size() == sizeof e.name) {
        std::memcpy(e.name, files_[k].entryName.data(), sizeof e.name);
      } else {
        DirectoryNameOf(files_[k].name, e.name);
      }
      EncodeEntry(e, record);
      dos_.FileWriteRecord(image_, record);
    }
  }

  // True (and the result set, both files given up) when a DOS failure is pending.
  bool Failed(int file) {
    int code = dos_.FileIoError();
    if (code == 0) return false;
    Fail(code, file);
    return true;
  }

  bool SizeChanged(int file) {
    Fail(kDosSizeChanged, file);
    return false;
  }

  // Both files are given up whichever of them failed, even if no source is open at the time. The
  // code is passed in beforehand, and the FileIoError call after the abandoning drops any error
  // that this leaves behind.
  void Fail(int code, int file) {
    dos_.FileAbandon(pc_);
    dos_.FileAbandon(image_);
    dos_.FileIoError();
    result_.status = WriteStatus::kFailed;
    result_.dosError = code;
    result_.file = file;
    std::string who = file < 0 ? "IMAGE " + DosNameOf(image_.name) : DosNameOf(files_[static_cast<size_t>(file)].name);
    result_.message = code == kDosSizeChanged   ? who + ": SIZE CHANGED SINCE IT WAS LISTED"
                      : code == kDosTimeChanged ? who + ": CHANGED SINCE IT WAS LISTED"
                                                : who + ": DOS ERROR " + std::to_string(code);
  }

  Dos& dos_;
  const DensityLayout& layout_;
  const std::vector<ImageSource>& files_;
  ImageProgress& progress_;
  DiskFile image_, pc_;
  uint8_t sector_[kMaxSectorSize];
  // The sector written next; it moves along the chain order, not simply by one.
  uint16_t cur_ = kFirstDataSector;
  uint32_t used_ = 0;
  uint16_t starts_[kDirectoryEntries] = {};
  uint16_t counts_[kDirectoryEntries] = {};
  uint16_t lasts_[kDirectoryEntries] = {};  // the last sector of each file
  WriteResult result_;
};

}  // namespace

uint32_t StoredSectors(const DensityLayout& layout, const ImageSource& source) {
  uint32_t n = SectorsForSize(layout, source.size);
  return n == 0 ? 1 : n;
}

// Splits at the first dot and cuts what is too long: "README.TEXT" gives "README  TEX". A name
// without a dot leaves the extension blank, and letters keep their case.
void DirectoryNameOf(std::string_view pcName, char out[11]) {
  std::memset(out, ' ', 11);
  size_t dot = pcName.find('.');
  std::string_view base = pcName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : pcName.substr(dot + 1);
  std::copy_n(base.begin(), std::min<size_t>(base.size(), 8), out);
  std::copy_n(ext.begin(), std::min<size_t>(ext.size(), 3), out + 8);
}

// Adds up in 64 bits and counts an empty file as one sector, exactly as WriteFile will store it,
// so a selection accepted here has room for its chains.
WriteResult CheckCapacity(const DensityLayout& layout, const std::vector<ImageSource>& files) {
  if (files.size() > kDirectoryEntries) return Refusal(WriteRefusal::kTooManyFiles, "MAXIMUM NUMBER OF FILES IS 64");
  uint64_t total = 0;
  for (const ImageSource& f : files) total += StoredSectors(layout, f);
  if (total > static_cast<uint64_t>(layout.linkableCapacity))
    return Refusal(WriteRefusal::kTooBig, "FILES NEED " + std::to_string(total) + " SECTORS, " +
                                              DensityName(layout.density) + " DENSITY HOLDS " +
                                              std::to_string(layout.linkableCapacity));
  WriteResult ok;
  ok.sectorsUsed = static_cast<uint32_t>(total);
  return ok;
}

WriteResult CheckSelection(const DensityLayout& layout, std::string_view imageName, const std::vector<ImageSource>& files) {
  if (files.empty()) return Refusal(WriteRefusal::kNoFiles, "NO FILES SELECTED");
  // Tested here as well as in CheckCapacity, so that too many files is reported before a clash
  // with the image name.
  if (files.size() > kDirectoryEntries) return Refusal(WriteRefusal::kTooManyFiles, "MAXIMUM NUMBER OF FILES IS 64");
  std::string image = DosNameOf(imageName);
  // Both names pass through DosNameOf, so differences of padding or case do not hide a match.
  for (size_t i = 0; i < files.size(); ++i)
    if (DosNameOf(files[i].name) == image)
      return Refusal(WriteRefusal::kFileIsImage, image + " IS THE IMAGE BEING WRITTEN", static_cast<int>(i));
  return CheckCapacity(layout, files);
}

WriteResult WriteImage(Dos& dos, Density density, std::string_view imageName,
                       const std::vector<ImageSource>& filesInSelectionOrder, ImageProgress& progress) {
  return WriteImage(dos, LayoutOf(density), imageName, filesInSelectionOrder, progress);
}

WriteResult WriteImage(Dos& dos, const DensityLayout& layout, std::string_view imageName,
                       const std::vector<ImageSource>& filesInSelectionOrder, ImageProgress& progress) {
  WriteResult check = CheckSelection(layout, imageName, filesInSelectionOrder);
  // Returns before the image is even assigned, so a refusal touches no file.
  if (check.status != WriteStatus::kWritten) return check;
  DiskFile image;
  dos.FileAssign(image, imageName);
  Writer writer(dos, layout, filesInSelectionOrder, progress);
  return writer.Run(image);
}

WriteResult WriteImageAt(Dos& dos, const DensityLayout& layout, const DiskFile& image,
                         const std::vector<ImageSource>& filesInOrder, ImageProgress& progress) {
  WriteResult check = CheckCapacity(layout, filesInOrder);
  if (check.status != WriteStatus::kWritten) return check;
  Writer writer(dos, layout, filesInOrder, progress);
  return writer.Run(image);
}

// The length should be a multiple of kRecordSize, as the division drops any remainder. It works on
// a copy of the binding, so the caller's stays as it was.
int WriteImageBytes(Dos& dos, const DiskFile& image, const std::vector<uint8_t>& bytes) {
  DiskFile f = image;
  dos.FileCreate(f, kRecordSize);
  dos.FileWriteBlock(f, bytes.data(), static_cast<uint32_t>(bytes.size() / kRecordSize));
  if (int code = dos.FileIoError()) {
    dos.FileAbandon(f);
    dos.FileIoError();
    return code;
  }
  dos.FileClose(f);
  return dos.FileIoError();
}

}  // namespace orbis
