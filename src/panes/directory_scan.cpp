// The directory scan. Memory: the file pass stops quietly when the largest free block is no
// larger than a node; the directory and drive passes stop quietly when a node cannot be had.
#include "panes/directory_scan.h"

#include "dos/short_names.h"
#include "image/atr_format.h"
#include "image/catalogue_reader.h"
#include "panes/pane_display.h"
#include "panes/pane_focus.h"
#include "screen/button_panel.h"
#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

constexpr uint8_t kSearchAllKinds = 0x3F;
constexpr uint8_t kSearchDirectories = 0x10;
constexpr int32_t kLargestListedSize = kDoubleImageSize;
constexpr size_t kTitleWidth = 33;

void Blanks(Console& con, int column, int row, int count) {
  con.PlaceCursor(column, row);
  con.WriteText(std::string(static_cast<size_t>(count), ' '));
}

void ListDirectories(PaneContext& program) {
  Dos& dos = program.dos;
  for (dos.FindFirstEntry("*.*", kSearchDirectories); dos.SearchError == 0; dos.FindNextEntry()) {
    const SearchRecord& r = dos.SearchResult;
    if (!(r.attr & AttrDirectory) || r.name == ".") continue;
    if (!AppendPcEntry(program, r)) return;
    ++program.pc.PcDirCount;
  }
}

bool AppendDrive(PaneContext& program, char letter) {
  SearchRecord drive;
  drive.attr = AttrDrive;
  drive.name = {letter, ':'};
  if (!AppendPcEntry(program, drive)) return false;
  ++program.pc.PcDriveCount;
  return true;
}

// The one drive there is (kOnlyDrive): the drive pass lists it alone.
void ListDrives(PaneContext& program) {
  program.pc.PcDriveCount = 0;
  AppendDrive(program, kOnlyDrive);
}

}  // namespace

void DrawDirectoryTitle(PaneContext& program) {
  const PcSide& pc = program.pc;
  if (pc.DirectoryTitle.empty()) return;  // no scan yet
  Console& con = program.console;
  con.TextAttribute = colours::kTitlesAndTotals;
  Blanks(con, 1, 4, 35);
  const int length = static_cast<int>(pc.DirectoryTitle.size());
  con.PlaceCursor((static_cast<int>(kTitleWidth) - length) / 2 + 2, 4);
  con.WriteText(pc.DirectoryTitle);
}

PcEntry* AppendPcEntry(PaneContext& program, const SearchRecord& r) {
  std::string name = r.name;
  PadBaseName(name);
  auto* e = static_cast<PcEntry*>(program.heap.HeapAllocate(sizeof(PcEntry)));
  if (!e) return nullptr;
  program.pc.list.Append(e);
  e->attr = r.attr;
  e->time = r.time;
  e->size = r.size;
  e->name.Set(name);
  e->selection = 0;
  // The data sectors of the 128-byte and the 256-byte sector images (single and enhanced
  // density hold as many bytes in a sector).
  e->sectors128 = static_cast<uint16_t>(SectorsForSize(LayoutOf(kSingleDensity), r.size));
  e->sectors256 = static_cast<uint16_t>(SectorsForSize(LayoutOf(kDoubleDensity), r.size));
  // An empty file is stored as one sector of count 0, so it counts one sector of each size:
  // the totals are the sectors the image will use. Directories and drives count none.
  if (r.size <= 0 && IsPlainFile(*e)) e->sectors128 = e->sectors256 = 1;
  e->catalogue = nullptr;
  e->noCatalogue = CatalogueStatus::kNotAnImage;
  e->foundInstead = FileSystemSign::kDos;
  return e;
}

void ReadImageCatalogue(PaneContext& program, PcEntry& file, const DiskFile& image) {
  Dos& dos = program.dos;
  CatalogueRead read = ReadCatalogue(dos, program.heap, image, file.size);
  file.noCatalogue = read.status;
  file.foundInstead = read.sign;
  switch (read.status) {
    case CatalogueStatus::kMade:
      file.catalogue = read.catalogue;
      ++program.pc.ImagesFound;
      break;
    case CatalogueStatus::kUnreadable:
      dos.FileIoError();  // the file is listed as an image without a catalogue instead
      break;
    case CatalogueStatus::kNotAnImage:
    case CatalogueStatus::kNoFileSystem:
    case CatalogueStatus::kNoPlacement:
    case CatalogueStatus::kNoMemory:
      break;
  }
}

void ListFiles(PaneContext& program) {
  Dos& dos = program.dos;
  PcSide& pc = program.pc;
  for (dos.FindFirstEntry("*.*", kSearchAllKinds); dos.SearchError == 0; dos.FindNextEntry()) {
    if (program.heap.HeapLargestFree() <= sizeof(PcEntry)) return;
    const SearchRecord& r = dos.SearchResult;
    if (r.attr & (AttrDirectory | AttrVolumeLabel)) continue;
    if (r.size > kLargestListedSize) continue;
    PcEntry* e = AppendPcEntry(program, r);
    if (!e) return;
    ++pc.PcFileCount;
    pc.PcTotalBytes += r.size;
    if (IsImageSize(r.size)) {
      // The file the search has just listed, opened by the host file that listing names.
      DiskFile image;
      dos.FileAssignFound(image);
      ReadImageCatalogue(program, *e, image);
      e->attr |= AttrImage;
    }
  }
}

std::string ShortenDirectoryTitle(const std::string& path) {
  if (path.size() <= kTitleWidth) return path;
  // p (0-based) stands just behind the backslash that ends the first directory name.
  size_t slash = path.size() > 3 ? path.find('\\', 3) : std::string::npos;
  size_t p = slash == std::string::npos ? 3 : slash + 1;
  std::string title = path;
  title.erase(p, path.size() - (kTitleWidth - 3));
  title.insert(p, "...");
  // A first directory name too long to keep (never with 8.3 names): the end of the path.
  if (title.size() > kTitleWidth) title = "..." + path.substr(path.size() - (kTitleWidth - 3));
  return title;
}

void ScanDirectory(PaneContext& program) {
  PcSide& pc = program.pc;
  ShowMessage(program, "RETRIEVING DIRECTORY INFORMATION", colours::kProgressMessage, false);
  program.console.Present();  // a scan may take a while: the message is seen whatever came before
  program.heap.HeapRestore(pc.HeapMark);
  // The pane holds an image, or the title of an image-size file without a catalogue.
  const bool imagePaneUsed = program.image.ImageShown || program.image.ShownPcEntry != nullptr;
  // Returning the heap to the mark released the catalogue the image side showed and the entry it
  // came from: nothing may point there any more, and no selection of it is left.
  ClearImageView(program.image);
  pc.list.Clear();
  pc.PcSelectedCount = 0;
  pc.PcFileCount = pc.PcDirCount = pc.ImagesFound = 0;
  pc.PcTotalBytes = 0;
  pc.PcSelected128 = pc.PcSelected256 = 0;
  if (imagePaneUsed) BlankImagePane(program);
  ListDirectories(program);
  ListFiles(program);
  pc.DirectoryUnreadable = program.dos.ListingUnreadable();
  ListDrives(program);
  pc.list.count = pc.PcFileCount + pc.PcDirCount + pc.PcDriveCount;
  pc.list.Rewind();
  program.pc.DirectoryTitle = ShortenDirectoryTitle(program.dos.CurrentDirectory());
  DrawDirectoryTitle(program);
  // The catalogue the image side showed is gone: the focus goes back to the PC side, so that
  // nothing reads a released catalogue.
  if (program.panes.ActiveSide == kImageSide) ActivatePcSide(program); else SetPcSideButtons(program);
  DrawButtons(program);
  pc.AnnounceImages = true;
}

void AnnounceImagesFound(PaneContext& program) {
  PcSide& pc = program.pc;
  if (!pc.AnnounceImages) return;
  if (pc.DirectoryUnreadable)
    ShowMessage(program, "DIRECTORY CANNOT BE READ", colours::kResultMessage, true);
  else
    ShowMessage(program, "ATARI IMAGE FILES FOUND: " + std::to_string(pc.ImagesFound), colours::kProgressMessage, true);
  pc.AnnounceImages = false;
}

}  // namespace orbis
