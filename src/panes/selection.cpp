#include "panes/selection.h"

#include "image/atr_format.h"
#include "screen/button_panel.h"
#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

// Which refusals a mark shows: every one, or none (while SELECT ALL walks the list).
enum class Refusals { kShown, kSilent };

void SelectPcFile(PaneContext& p, PcEntry& e, Refusals refusals) {
  PcSide& pc = p.pc;
  const uint32_t estimate = static_cast<uint32_t>(e.size > 0 ? e.size : 0) / 256 + 2;
  if (pc.PcSelectedCount < kMaxSelectedFiles && pc.PcSelected256 + estimate < kEstimateLimit &&
      pc.PcSelected256 + e.sectors256 <= kDoubleSelectionLimit) {
    e.selection = ++pc.PcSelectedCount;
    pc.PcSelected128 += e.sectors128;
    pc.PcSelected256 += e.sectors256;
  } else if (refusals == Refusals::kShown) {
    ShowMessage(p, pc.PcSelectedCount == kMaxSelectedFiles ? "MAXIMUM NUMBER OF FILES IS 64" : "FILE IS TOO BIG",
                colours::kResultMessage, true);
  }
}

void UnselectPcFile(PcSide& pc, PcEntry& e) {
  for (PcEntry* other = pc.list.first; other; other = other->next)
    if (other->selection > e.selection) --other->selection;
  e.selection = 0;
  --pc.PcSelectedCount;
  pc.PcSelected128 -= e.sectors128;
  pc.PcSelected256 -= e.sectors256;
}

uint32_t SelectedBytesOf(const ImageCatalogue& catalogue, const AtariEntry& e) {
  return static_cast<uint32_t>(e.sectorCount) * (catalogue.density == kDoubleDensity ? 256u : 128u);
}

void ToggleImageEntry(ImageSide& image, AtariEntry& e) {
  const uint32_t bytes = image.ShownCatalogue ? SelectedBytesOf(*image.ShownCatalogue, e) : 0;
  if (e.selection == 0) {
    e.selection = ++image.ImageSelectedCount;
    image.ImageSelectedBytes += bytes;
    return;
  }
  if (image.ShownCatalogue)
    for (AtariEntry* other = image.ShownCatalogue->first; other; other = other->next)
      if (other->selection > e.selection) --other->selection;
  e.selection = 0;
  --image.ImageSelectedCount;
  image.ImageSelectedBytes -= bytes;
}

// Which entries a bulk walk toggles.
enum class Walk { kSelect, kClear };

// Visits every entry of the list once, from the first; then the cursor goes back to its place
// with the view rebuilt from the top (row p, or 25 with p - 25 scrolled).
template <typename Entry, typename Visit>
void WalkList(ListView<Entry>& list, Visit visit) {
  for (Entry* e = list.first; e; e = e->next) visit(*e);
  const uint32_t place = list.Place();
  list.Rewind();
  list.ToPlace(place);
}

// SelectAll and ClearAll: the busy button, and a walk over the active list that marks or
// unmarks what each side may mark.
void BulkWalk(PaneContext& p, ButtonIndex button, Walk walk) {
  SetButtonState(p, button, kButtonBusy);
  DrawButtons(p);
  if (p.panes.ActiveSide == kPcSide) {
    PcSide& pc = p.pc;
    WalkList(pc.list, [&](PcEntry& e) {
      // Once 64 files are marked every further one would be refused, silently: it is passed by.
      const bool take = walk == Walk::kSelect ? e.selection == 0 && pc.PcSelectedCount < kMaxSelectedFiles : e.selection > 0;
      // The marks are set here directly: the CREATE buttons follow once, after the walk.
      if (take && IsPlainFile(e)) {
        if (walk == Walk::kSelect) SelectPcFile(p, e, Refusals::kSilent); else UnselectPcFile(pc, e);
      }
    });
    UpdateCreateButtons(p);
  } else {
    WalkList(p.image.list, [&](AtariEntry& e) {
      if ((walk == Walk::kSelect ? e.selection == 0 : e.selection > 0) && !IsSubdirectoryEntry(e))
        ToggleImageEntry(p.image, e);
    });
  }
  SetButtonState(p, button, kButtonReady);
  DrawButtons(p);
}

}  // namespace

void UpdateCreateButtons(PaneContext& p) {
  const uint32_t sectors = p.pc.PcSelected128;
  // The capacities of the layouts the CREATE buttons write.
  auto holds = [&](Density d) {
    return sectors <= static_cast<uint32_t>(WrittenLayoutOf(d, p.buttons.CommonLayouts).linkableCapacity);
  };
  SetButtonState(p, kCreateSingleButton, holds(kSingleDensity) ? kButtonReady : kButtonDisabled);
  SetButtonState(p, kCreateEnhancedButton, holds(kEnhancedDensity) ? kButtonReady : kButtonDisabled);
}

void ToggleSelection(PaneContext& p) {
  if (p.panes.ActiveSide == kPcSide) {
    PcEntry* e = p.pc.list.cursor;
    if (!e || !IsPlainFile(*e)) return;
    if (e->selection == 0) SelectPcFile(p, *e, Refusals::kShown); else UnselectPcFile(p.pc, *e);
    UpdateCreateButtons(p);
  } else if (AtariEntry* e = p.image.list.cursor; e && !IsSubdirectoryEntry(*e)) {  // a sub-directory is never marked
    ToggleImageEntry(p.image, *e);
  }
}

void ToggleAndMoveOn(PaneContext& p) {
  ToggleSelection(p);
  OnActiveList(p, [](auto& list) { list.Step(+1); });  // no step at the last entry, nor without one
}

// Existing marks keep their numbers and new ones follow: with 3 marked, the next gets 4.
void SelectAll(PaneContext& p) { BulkWalk(p, kSelectAllButton, Walk::kSelect); }

void ClearAll(PaneContext& p) { BulkWalk(p, kClearAllButton, Walk::kClear); }

}  // namespace orbis
