#include "panes/pane_focus.h"

#include "panes/pane_display.h"
#include "panes/selection.h"
#include "screen/button_panel.h"
#include "screen/screen_layout.h"

namespace orbis {

void ResetPanes(PaneContext& p) {
  p.panes = PaneState{};
  p.pc = PcSide{};
  p.image = ImageSide{};
  p.pc.HeapMark = p.heap.HeapSnapshot();
  SetPcSideButtons(p);
}

void SetPcSideButtons(PaneContext& p) {
  SetButtonState(p, kExtractButton, kButtonDisabled);
  SetButtonState(p, kCreateDoubleButton, kButtonReady);
  UpdateCreateButtons(p);
}

bool ActivatePcSide(PaneContext& p) {
  if (p.panes.ActiveSide != kImageSide) return false;
  p.panes.ActiveSide = kPcSide;
  DrawPaneFrames(p, 1, 0);
  RedrawScrollThumb(p, kImagePane);  // the frames were drawn over it
  SetPcSideButtons(p);
  return true;
}

bool ActivateImageSide(PaneContext& p) {
  if (!p.image.ImageShown || p.panes.ActiveSide != kPcSide) return false;
  // The PC cursor may have moved on since the image was drawn: back to the image file.
  p.pc.list.ToPlace(p.image.ShownPcIndex);
  DrawPcPane(p);
  p.panes.ActiveSide = kImageSide;
  DrawPaneFrames(p, 0, 1);
  RedrawScrollThumb(p, kPcPane);  // the frames were drawn over it
  SetButtonState(p, kExtractButton, kButtonReady);
  SetButtonState(p, kCreateSingleButton, kButtonDisabled);
  SetButtonState(p, kCreateEnhancedButton, kButtonDisabled);
  SetButtonState(p, kCreateDoubleButton, kButtonDisabled);
  return true;
}

}  // namespace orbis
