// Drawing the two list panes. DrawPcPane fills the PC pane's 25 rows from the list, its thumb and
// its totals; when it draws the cursor row on a file of image size it makes that file's catalogue
// the shown one and draws the image pane too, so that the image pane always shows the image the
// PC cursor last stood on; a change of image clears the selection of the one shown before.
// DrawImagePane draws the shown catalogue: title, rows, thumb, totals.
//
// An image-size file without a catalogue (no ATR signature, unreadable, no memory, no DOS 2 or
// MyDOS file system, chains that fit no placement) under the PC cursor blanks the image pane and
// titles it with the file's name and the reason in one word where it fits ("SPARTADOS",
// "NON-DOS", "DAMAGED"), else "INVALID"; the image side then shows nothing that could be
// activated (ImageShown false) until an image is shown again. A MyDOS sub-directory is listed in
// the directory colour with "» SUBDIR «" in place of its sector count and start sector.
#pragma once

#include <cstdint>

#include "panes/pane_context.h"
#include "screen/screen_geometry.h"

namespace orbis {

void DrawPcPane(PaneContext& panes);
// Draws the shown catalogue (ShownCatalogue, from the file ShownPcEntry); nothing without one.
void DrawImagePane(PaneContext& panes);
// The image pane's view emptied: no catalogue, no file, no entries, nothing marked, nothing shown
// that could be activated. The entries of the catalogue it showed are not looked at (a scan has
// released them); what it drew stays on the screen until BlankImagePane.
void ClearImageView(ImageSide& image);
// Blanks the image pane's rows, totals, title and thumb (what a scan leaves of a shown image).
void BlankImagePane(PaneContext& panes);
// Draws a pane's thumb again on the cell it stands on, after the frames were drawn over it; the
// image pane's only while it shows an image.
void RedrawScrollThumb(PaneContext& panes, Pane pane);
// The image pane as the PC cursor last left it: the shown image, or the title of an image-size
// file without a catalogue over a blank pane.
void DrawImageSide(PaneContext& panes);

}  // namespace orbis
