#include "panes/pane_display.h"

#include <string>

#include "image/atr_format.h"
#include "screen/colours.h"
#include "screen/screen_geometry.h"

namespace orbis {
namespace {

constexpr uint8_t kTrackChar = 0xB2;
constexpr uint8_t kThumbChar = 0xFE;
constexpr int kLastThumbCell = kTrackCells - 1;  // 22

// Where a total's value stands, and the blanks that follow it so that a shorter value leaves no
// digit of a longer one behind.
struct TotalField {
  int column, row, trailingBlanks;
};
constexpr TotalField kPcFileCountField{22, 35, 4};
constexpr TotalField kPcTotalBytesField{22, 36, 0};  // blanks up to and including column 34
constexpr int kPcTotalBytesLastColumn = 34;
constexpr TotalField kPcSelectedCountField{22, 38, 2};
constexpr TotalField kPcSelected128Field{22, 39, 3};
constexpr TotalField kPcSelected256Field{22, 40, 2};
// The image totals come from the image itself, so any value may stand there: each is followed by
// blanks up to the last column the field may take, the widest value included, and a value too
// wide for that shows as * in every cell of it.
struct ImageTotal {
  int row, lastColumn;
};
constexpr int kImageTotalsColumn = 72;
constexpr ImageTotal kImageFileCountTotal{35, 76};      // at most 128 entries
constexpr ImageTotal kImageUsedTotal{36, 80};           // a signed 16-bit difference
constexpr ImageTotal kImageFreeTotal{37, 80};
constexpr ImageTotal kImageSelectedCountTotal{39, 76};
constexpr ImageTotal kImageSelectedBytesTotal{40, 80};

// The first column of a title that may stand at 54 or 55, and the last column either covers.
constexpr int kImageTitleFirstColumn = 54;
constexpr int kImageTitleLastColumn = 78;

// PC rows: the selection number at column 2, the name at 5, then the directory or drive text
// or the size and sector counts.
constexpr int kPcNumberColumn = 2;
constexpr int kPcNameColumn = 5;
constexpr int kPcDetailColumn = 18;
constexpr int kPc128Column = 25;
constexpr int kPc256Column = 30;
// Image rows: number at 53, name at 56, sector count at 69, start sector at 74.
constexpr int kImageNumberColumn = 53;
constexpr int kImageNameColumn = 56;
constexpr int kImageCountColumn = 69;
constexpr int kImageStartColumn = 74;
constexpr int kImageSubdirectoryColumn = 68;  // "» SUBDIR «", columns 68 to 77

void Blanks(Console& con, int column, int row, int count) {
  con.PlaceCursor(column, row);
  for (int i = 0; i < count; ++i) con.WriteChar(' ');
}

void WriteTotal(Console& con, const TotalField& field, long long value, int lastColumn = 0) {
  con.PlaceCursor(field.column, field.row);
  con.WriteNumber(value);
  int blanks = field.trailingBlanks;
  if (lastColumn > 0) blanks = lastColumn - con.CursorColumn() + 1;
  for (int i = 0; i < blanks; ++i) con.WriteChar(' ');
}

void WriteImageTotal(Console& con, const ImageTotal& total, long long value) {
  const size_t width = static_cast<size_t>(total.lastColumn - kImageTotalsColumn + 1);
  std::string digits = std::to_string(value);
  if (digits.size() > width) digits.assign(width, '*');
  digits.resize(width, ' ');
  con.PlaceCursor(kImageTotalsColumn, total.row);
  con.WriteText(digits);
}

// A number right-aligned so that it ends in `lastColumn`; a wider one than usual takes the blank
// columns in front of it rather than the ones behind.
void WriteNumberEndingAt(Console& con, int lastColumn, int row, long long value, int width) {
  const int digits = static_cast<int>(std::to_string(value).size());
  const int shown = digits > width ? digits : width;
  con.PlaceCursor(lastColumn - shown + 1, row);
  con.WriteNumber(value, width);
}

void WriteSelectionNumber(Console& con, int column, int row, uint16_t selection, bool cursorRow) {
  con.TextAttribute = colours::kSelectionNumber.For(cursorRow);
  con.PlaceCursor(column, row);
  if (selection > 0) {
    con.WriteNumber(selection, 2);
    con.WriteChar(' ');
  } else {
    con.WriteText("   ");
  }
}

colours::RowColours KindColours(const PcEntry& e) {
  if (e.attr & AttrDirectory) return colours::kDirectoryRow;
  if (e.attr & AttrDrive) return colours::kDriveRow;
  if (e.attr & AttrImage) return colours::kImageFileRow;
  return colours::kPlainFileRow;
}

// The marks of the shown image go, so that they never survive a change of image.
void ForgetImageSelection(ImageSide& image) {
  if (image.ImageSelectedCount > 0 && image.ShownCatalogue) {
    for (AtariEntry* e = image.ShownCatalogue->first; e; e = e->next) e->selection = 0;
  }
  image.ImageSelectedCount = 0;
  image.ImageSelectedBytes = 0;
}

// The image title for a shown catalogue: " NAME (DOUBLE) " and its column (54 for enhanced
// density, 55 otherwise).
struct ImageTitle {
  std::string text;
  int column;
};

// Why an image-size file has no catalogue, in one word: what it holds instead, or INVALID.
std::string NoCatalogueWord(const PcEntry& file) {
  switch (file.noCatalogue) {
    case CatalogueStatus::kNoFileSystem: return file.foundInstead == FileSystemSign::kSpartaDos ? "SPARTADOS" : "NON-DOS";
    case CatalogueStatus::kNoPlacement: return "DAMAGED";
    default: return "INVALID";
  }
}

// The title of a shown catalogue, or of a file without one (its reason where it fits).
ImageTitle ImageTitleOf(const PcEntry& file, const ImageCatalogue* catalogue) {
  std::string text = " " + std::string(file.name.View()) + " (";
  if (!catalogue) {
    // The word where it fits the title's 25 columns (without the closing blank, if need be).
    const size_t room = static_cast<size_t>(kImageTitleLastColumn - kImageTitleFirstColumn + 1);
    std::string word = NoCatalogueWord(file);
    if (text.size() + word.size() + 1 > room) word = "INVALID";
    text += word + ")";
    if (text.size() < room) text += " ";
    return {text, kImageTitleFirstColumn};
  }
  switch (catalogue->density) {
    case kSingleDensity: text += "SINGLE) "; break;
    case kEnhancedDensity: text += "ENHANCED) "; break;
    default: text += "DOUBLE) "; break;
  }
  return {text, catalogue->density == kEnhancedDensity ? kImageTitleFirstColumn : kImageTitleFirstColumn + 1};
}

// The title over the image pane; the cells either title may cover are blanked first, so that a
// shorter title leaves nothing of a longer one.
void WriteImageTitle(Console& con, const ImageTitle& title) {
  con.TextAttribute = colours::kScreenBackground;
  Blanks(con, kImageTitleFirstColumn, kTitleRow, kImageTitleLastColumn - kImageTitleFirstColumn + 1);
  con.TextAttribute = colours::kTitlesAndTotals;
  con.PlaceCursor(title.column, kTitleRow);
  con.WriteText(title.text);
}

// The image pane of a file without a catalogue: blank, under the file's title.
void DrawNoCatalogue(PaneContext& p, const PcEntry& file) {
  BlankImagePane(p);
  WriteImageTitle(p.console, ImageTitleOf(file, nullptr));
}

// An image-size file without a catalogue came under the PC cursor: nothing of an earlier image
// stays in the pane, and nothing reads the missing catalogue.
void ShowNoCatalogue(PaneContext& p, PcEntry& file) {
  ImageSide& image = p.image;
  ForgetImageSelection(image);
  ClearImageView(image);
  image.ShownPcEntry = &file;
  DrawNoCatalogue(p, file);
}

bool IsImageFile(const PcEntry& e) { return IsPlainFile(e) && (e.attr & AttrImage); }

// The image of an image-size file the PC cursor rests on: its catalogue shown, or the reason it
// has none.
void ShowImageOf(PaneContext& p, PcEntry& file) {
  ImageSide& image = p.image;
  if (!file.catalogue) {
    ShowNoCatalogue(p, file);
  } else {
    if (file.catalogue != image.ShownCatalogue) {  // another image came under the PC cursor
      ForgetImageSelection(image);
      image.ShownCatalogue = file.catalogue;
      image.list.Show(file.catalogue->first, file.catalogue->fileCount);
    }
    image.ShownPcEntry = &file;
    DrawImagePane(p);
  }
  image.ShownPcIndex = p.pc.list.Place();
}

void DrawPcRow(Console& con, const PcEntry& e, int row, bool cursorRow) {
  WriteSelectionNumber(con, kPcNumberColumn, row, e.selection, cursorRow);
  const bool directory = (e.attr & AttrDirectory) != 0;
  const bool drive = !directory && (e.attr & AttrDrive) != 0;
  con.TextAttribute = KindColours(e).For(cursorRow);
  Blanks(con, kPcNameColumn, row, ListRight(kPcPane) - kPcNameColumn + 1);
  con.PlaceCursor(kPcNameColumn, row);
  con.WriteText(e.name.View());
  con.PlaceCursor(kPcDetailColumn, row);
  if (directory || drive) {
    con.WriteChar(' ');
    con.WriteChar(0xAF);
    con.WriteText(directory ? " DIRECTORY " : " DISKDRIVE ");
    con.WriteChar(0xAE);
  } else {
    con.WriteNumber(e.size, 6);
    con.PlaceCursor(kPc128Column, row);
    con.WriteNumber(e.sectors128, 4);
    con.PlaceCursor(kPc256Column, row);
    con.WriteNumber(e.sectors256, 3);
  }
}

void DrawImageRow(Console& con, const AtariEntry& e, int row, bool cursorRow) {
  const bool subdirectory = IsSubdirectoryEntry(e);
  WriteSelectionNumber(con, kImageNumberColumn, row, e.selection, cursorRow);
  con.TextAttribute = (subdirectory ? colours::kDirectoryRow : colours::kAtariFileRow).For(cursorRow);
  Blanks(con, kImageNameColumn, row, ListRight(kImagePane) - kImageNameColumn + 1);
  con.PlaceCursor(kImageNameColumn, row);
  con.WriteGlyphs(std::string_view(e.name, sizeof e.name));  // whatever bytes the image holds
  if (subdirectory) {  // in place of the sector count and start sector, as the PC pane marks a directory
    con.PlaceCursor(kImageSubdirectoryColumn, row);
    con.WriteChar(0xAF);
    con.WriteText(" SUBDIR ");
    con.WriteChar(0xAE);
    return;
  }
  WriteNumberEndingAt(con, kImageCountColumn + 3, row, e.sectorCount, 4);
  WriteNumberEndingAt(con, kImageStartColumn + 3, row, e.startSector, 4);
}

// One cell of a pane's scroll bar (0 to 22 down the track): the track, or the thumb.
void DrawTrackCell(Console& con, Pane pane, uint8_t cell) {
  con.TextAttribute = colours::kScrollTrack;
  con.PlaceCursor(ScrollBarColumn(pane), kFirstTrackRow + cell);
  con.WriteChar(kTrackChar);
}

void DrawThumbCell(Console& con, Pane pane, uint8_t cell) {
  con.TextAttribute = colours::kScrollThumb;
  con.PlaceCursor(ScrollBarColumn(pane), kFirstTrackRow + cell);
  con.WriteChar(kThumbChar);
}

// The thumb: off the cell it stood on (the track again), onto the cell of the cursor's place in
// the whole list (the first entry on the top cell, the last on the bottom one).
template <typename Entry>
void DrawScrollThumb(Console& con, ListView<Entry>& list, Pane pane) {
  DrawTrackCell(con, pane, list.thumb);
  if (list.count < 2) {
    list.thumb = 0;
  } else {
    const uint32_t row = list.cursorRow == 0 ? 1 : list.cursorRow;
    const uint64_t place = static_cast<uint64_t>(list.scroll) + row - 1;  // 0-based place of the cursor
    const uint64_t cell = place * kLastThumbCell / (list.count - 1);
    list.thumb = static_cast<uint8_t>(cell > kLastThumbCell ? kLastThumbCell : cell);
  }
  DrawThumbCell(con, pane, list.thumb);
}

// A pane's list: its rows from the entry on pane row 1 (drawRow draws one, highlighted on the
// cursor row), the rows below the last entry blank, and the thumb. Returns the entry drawn on the
// cursor row, or none.
template <typename Entry, typename DrawRow>
Entry* DrawListRows(Console& con, Pane pane, ListView<Entry>& list, DrawRow drawRow) {
  Entry* atCursor = nullptr;
  list.rowsDrawn = 0;
  for (Entry* e = list.FirstShown(); e && list.rowsDrawn < kPaneListRows; e = e->next) {
    const bool cursorRow = ++list.rowsDrawn == list.cursorRow;
    if (cursorRow) atCursor = e;
    drawRow(con, *e, ScreenRowOfPaneRow(static_cast<int>(list.rowsDrawn)), cursorRow);
  }
  con.TextAttribute = colours::kEmptyListRow;
  for (uint32_t r = list.rowsDrawn + 1; r <= kPaneListRows; ++r)
    Blanks(con, ListLeft(pane), ScreenRowOfPaneRow(static_cast<int>(r)), ListWidth(pane));
  DrawScrollThumb(con, list, pane);
  return atCursor;
}

}  // namespace

void DrawPcPane(PaneContext& p) {
  PcSide& pc = p.pc;
  Console& con = p.console;
  PcEntry* atCursor = DrawListRows(con, kPcPane, pc.list, DrawPcRow);
  // The image pane shows the image the PC cursor rests on.
  if (atCursor && IsImageFile(*atCursor)) ShowImageOf(p, *atCursor);

  con.TextAttribute = colours::kTitlesAndTotals;
  WriteTotal(con, kPcFileCountField, pc.PcFileCount);
  WriteTotal(con, kPcTotalBytesField, pc.PcTotalBytes, kPcTotalBytesLastColumn);
  WriteTotal(con, kPcSelectedCountField, pc.PcSelectedCount);
  WriteTotal(con, kPcSelected128Field, pc.PcSelected128);
  WriteTotal(con, kPcSelected256Field, pc.PcSelected256);
}

void DrawImagePane(PaneContext& p) {
  ImageSide& image = p.image;
  ImageCatalogue* catalogue = image.ShownCatalogue;
  if (!catalogue || !image.ShownPcEntry) return;
  Console& con = p.console;
  WriteImageTitle(con, ImageTitleOf(*image.ShownPcEntry, catalogue));
  DrawListRows(con, kImagePane, image.list, DrawImageRow);

  const uint16_t total = catalogue->totalSectors;
  const uint16_t free = catalogue->freeSectors;
  con.TextAttribute = colours::kTitlesAndTotals;
  WriteImageTotal(con, kImageFileCountTotal, catalogue->fileCount);
  WriteImageTotal(con, kImageUsedTotal, static_cast<int16_t>(total - free));
  WriteImageTotal(con, kImageFreeTotal, free);
  WriteImageTotal(con, kImageSelectedCountTotal, image.ImageSelectedCount);
  WriteImageTotal(con, kImageSelectedBytesTotal, image.ImageSelectedBytes);

  image.ImageShown = true;
}

void ClearImageView(ImageSide& image) {
  image.ShownCatalogue = nullptr;
  image.ShownPcEntry = nullptr;
  image.ShownPcIndex = 0;
  image.ImageShown = false;
  image.list.Clear();
  image.ImageSelectedCount = 0;
  image.ImageSelectedBytes = 0;
}

void BlankImagePane(PaneContext& p) {
  Console& con = p.console;
  con.TextAttribute = colours::kScreenBackground;
  for (int r = 1; r <= kPaneListRows; ++r) Blanks(con, ListLeft(kImagePane), ScreenRowOfPaneRow(r), ListWidth(kImagePane));
  for (const ImageTotal& t : {kImageFileCountTotal, kImageUsedTotal, kImageFreeTotal, kImageSelectedCountTotal,
                              kImageSelectedBytesTotal})
    Blanks(con, kImageTotalsColumn, t.row, t.lastColumn - kImageTotalsColumn + 1);
  Blanks(con, kImageTitleFirstColumn, kTitleRow, kImageTitleLastColumn - kImageTitleFirstColumn + 1);
  DrawTrackCell(con, kImagePane, p.image.list.thumb);
}

void RedrawScrollThumb(PaneContext& p, Pane pane) {
  if (pane == kPcPane) DrawThumbCell(p.console, pane, p.pc.list.thumb);
  else if (p.image.ImageShown) DrawThumbCell(p.console, pane, p.image.list.thumb);
}

void DrawImageSide(PaneContext& p) {
  const ImageSide& image = p.image;
  if (image.ImageShown) {
    DrawImagePane(p);
  } else if (image.ShownPcEntry && !image.ShownCatalogue) {
    DrawNoCatalogue(p, *image.ShownPcEntry);
  }
}

}  // namespace orbis
