#include "shell/image_commands.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "dos/heap.h"
#include "dos/runtime_error.h"
#include "dos/short_names.h"
#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_progress.h"
#include "image/image_writer.h"
#include "image/loaded_image.h"
#include "screen/button_panel.h"
#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

// The engine's steps on the status line, as they happen.
class StatusLineProgress final : public ImageProgress {
 public:
  explicit StatusLineProgress(ScreenContext& screen) : screen_(screen) {}
  void Report(ImageStep step, std::string_view name, int number) override {
    ShowMessage(screen_, ProgressText(step, name, number), colours::kProgressMessage, false);
  }

 private:
  ScreenContext& screen_;
};

bool RefuseNothingSelected(Program& p) {
  ShowMessage(p, "NO FILES SELECTED", colours::kResultMessage, true);
  return false;
}

// A CREATE button is grey on the PC side only when the marked files pass its density's limit.
bool RefuseTooBig(Program& p, Density density) {
  const char* word = density == kSingleDensity ? "SINGLE" : density == kEnhancedDensity ? "ENHANCED" : "DOUBLE";
  ShowMessage(p, std::string("TOO BIG FOR ") + word + " DENSITY", colours::kResultMessage, true);
  return false;
}

// The busy state must be undone before a command returns, because both commands refuse to start
// unless their button is kButtonReady.
void SetBusy(Program& p, ButtonIndex button, bool busy) {
  SetButtonState(p, button, busy ? kButtonBusy : kButtonReady);
  DrawButtons(p);
}

ButtonIndex CreateButtonOf(Density density) {
  switch (density) {
    case kEnhancedDensity: return kCreateEnhancedButton;
    case kDoubleDensity: return kCreateDoubleButton;
    default: return kCreateSingleButton;
  }
}

// The marked PC files in the order of their marks, as the engine takes them.
std::vector<ImageSource> MarkedPcFiles(const PcSide& pc) {
  std::vector<const PcEntry*> byNumber(pc.PcSelectedCount + 1u, nullptr);
  for (const PcEntry* e = pc.list.first; e; e = e->next)
    if (e->selection > 0 && e->selection <= pc.PcSelectedCount) byNumber[e->selection] = e;
  std::vector<ImageSource> files;
  for (uint16_t k = 1; k <= pc.PcSelectedCount; ++k) {
    const PcEntry* e = byNumber[k];
    if (!e) continue;
    ImageSource s;
    s.name = std::string(e->name.View());
    s.size = e->size;
    s.time = e->time;
    files.push_back(std::move(s));
  }
  return files;
}

// Same method as MarkedPcFiles, but the result points into the catalogue, which must stay alive
// while the entries are in use.
std::vector<const AtariEntry*> MarkedAtariFiles(const ImageCatalogue& catalogue, uint8_t count) {
  std::vector<const AtariEntry*> byNumber(count + 1u, nullptr);
  for (const AtariEntry* e = catalogue.first; e; e = e->next)
    if (e->selection > 0 && e->selection <= count) byNumber[e->selection] = e;
  std::vector<const AtariEntry*> entries;
  // The wider counter matters: a uint8_t could never pass a count of 255, and the loop would not
  // end.
  for (uint32_t i = 1; i <= count; ++i)
    if (byNumber[i]) entries.push_back(byNumber[i]);
  return entries;
}

// Whether two catalogues list the same image: density, VTOC and every entry in order.
bool SameCatalogue(const ImageCatalogue& a, const ImageCatalogue& b) {
  if (a.density != b.density || a.layout != b.layout || a.fileCount != b.fileCount || a.totalSectors != b.totalSectors ||
      a.freeSectors != b.freeSectors || std::memcmp(a.vtoc, b.vtoc, sizeof a.vtoc) != 0)
    return false;
  const AtariEntry *x = a.first, *y = b.first;
  for (; x && y; x = x->next, y = y->next) {
    if (x->flags != y->flags || x->sectorCount != y->sectorCount || x->startSector != y->startSector ||
        std::memcmp(x->name, y->name, sizeof x->name) != 0)
      return false;
  }
  return !x && !y;
}

// A file only read has nothing to lose on closing: whatever the close reports is let go.
void CloseReadFile(Dos& dos, DiskFile& file) {
  if (file.open) dos.FileClose(file);
  dos.FileIoError();
}

// Whether the loaded image still has the catalogue the pane shows.
bool ShowsLoadedImage(const ImageSide& image, const LoadedImage& loaded) {
  // One catalogue of 128 entries at most: a heap of its own, so the program's lists stay as they are.
  Heap scratch(sizeof(ImageCatalogue) + 160 * sizeof(AtariEntry) + 4096);
  const CatalogueRead now = CatalogueOf(scratch, loaded);
  return now.status == CatalogueStatus::kMade && now.catalogue && SameCatalogue(*now.catalogue, *image.ShownCatalogue);
}

// The shown image read whole, once, through `file`, left open only when true: false when it
// cannot be read or no longer has the catalogue the pane shows.
bool ReadUnchangedImage(Program& p, DiskFile& file, LoadedImage& loaded) {
  const ImageSide& image = p.image;
  p.dos.FileAssign(file, image.ShownPcEntry->name.View());
  p.dos.FileOpenRead(file, kRecordSize);
  if (p.dos.FileIoError()) return false;
  if (LoadOpenImage(p.dos, file, image.ShownPcEntry->size, loaded).status == LoadStatus::kLoaded &&
      ShowsLoadedImage(image, loaded))
    return true;
  CloseReadFile(p.dos, file);
  return false;
}

std::string SkipReason(const ExtractedFile& f) {
  switch (f.skip) {
    case ExtractSkip::kBadName: return "INVALID NAME";
    case ExtractSkip::kNameRefused: return "CANNOT BE CREATED";
    case ExtractSkip::kChainLoops: return "CHAIN LOOPS";
    case ExtractSkip::kSectorOutOfRange: return "BAD SECTOR NUMBER";
    case ExtractSkip::kCountTooLarge: return "BAD BYTE COUNT";
    case ExtractSkip::kImageTooShort: return "IMAGE TOO SHORT";
    case ExtractSkip::kIsTheImage: return "IS THE IMAGE";
    case ExtractSkip::kNone: break;
  }
  return {};
}

// "F1.BIN NOT EXTRACTED: CHAIN LOOPS"; a name DOS cannot take is shown as stored, without its
// fill blanks.
std::string SkipMessage(const ExtractedFile& f) {
  const std::string who = f.dosName.empty() ? StripFillBlanks(f.outputName) : f.dosName;
  return who + " NOT EXTRACTED: " + SkipReason(f);
}

[[noreturn]] void EndWithRunTimeError(Program& p, int code, const char* where) {
  RunTimeError(code, where, p.dos.LastErrorHostFile(), p.dos.LastErrorSystemText());
}

}  // namespace

bool CreateImage(Program& p, Density density) {
  const ButtonIndex button = CreateButtonOf(density);
  if (p.pc.PcSelectedCount < 1) return RefuseNothingSelected(p);
  if (p.buttons.ButtonStates[button] != kButtonReady) return RefuseTooBig(p, density);
  SetBusy(p, button, true);
  StatusLineProgress progress(p);
  const WriteResult result = WriteImage(p.dos, WrittenLayoutOf(density, p.buttons.CommonLayouts), p.buttons.ImageFileName,
                                        MarkedPcFiles(p.pc), progress);
  p.console.CatchUpMouse();  // the work looked at no input: clicks made meanwhile are gone
  if (result.status == WriteStatus::kWritten) {
    ShowMessage(p, "IMAGE CREATED", colours::kResultMessage, true);
  } else if (result.status == WriteStatus::kRefused || result.dosError == kDosSizeChanged ||
             result.dosError == kDosTimeChanged) {
    // Nothing was written and an older image stays as it was; the program goes on.
    ShowMessage(p, result.message, colours::kResultMessage, true);
  } else {
    EndWithRunTimeError(p, result.dosError, "CreateImage");
  }
  SetBusy(p, button, false);
  return true;
}

bool ExtractFiles(Program& p) {
  ImageSide& image = p.image;
  if (image.ImageSelectedCount < 1 || p.buttons.ButtonStates[kExtractButton] != kButtonReady || !image.ShownCatalogue ||
      !image.ShownPcEntry)
    return RefuseNothingSelected(p);
  SetBusy(p, kExtractButton, true);
  DiskFile file;
  LoadedImage loaded;
  if (!ReadUnchangedImage(p, file, loaded)) {
    ShowMessage(p, "IMAGE HAS CHANGED: PRESS R", colours::kResultMessage, true);
    SetBusy(p, kExtractButton, false);
    return true;
  }
  const std::vector<const AtariEntry*> entries = MarkedAtariFiles(*image.ShownCatalogue, image.ImageSelectedCount);
  StatusLineProgress progress(p);
  CurrentDirectoryTarget here;
  const ExtractResult result = ExtractEntries(p.dos, loaded, file, entries, progress, here);
  CloseReadFile(p.dos, file);
  p.console.CatchUpMouse();
  if (result.fatal) EndWithRunTimeError(p, result.dosError, "ExtractFiles");
  for (const ExtractedFile& f : result.files)
    if (!f.Extracted()) ShowMessage(p, SkipMessage(f), colours::kResultMessage, true);
  const int skipped = result.Skipped();
  if (skipped == 0) {
    ShowMessage(p, "SELECTED FILES EXTRACTED", colours::kResultMessage, true);
  } else {
    const size_t done = entries.size() - static_cast<size_t>(skipped);
    ShowMessage(p, std::to_string(done) + " OF " + std::to_string(entries.size()) + " FILES EXTRACTED",
                colours::kResultMessage, true);
  }
  SetBusy(p, kExtractButton, false);
  return true;
}

}  // namespace orbis
