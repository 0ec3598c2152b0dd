// The directory scan: builds the PC list (sub-directories, files, drives), reads the catalogue of
// every image-sized file, counts what it listed (and notes a directory it could not read) and
// writes the directory title above the left pane. Every scan starts by returning the heap to
// HeapMark; a scan made while the image side has the focus gives the focus back to the PC side,
// since the catalogue it showed is released.
#pragma once

#include <string>

#include "panes/pane_context.h"

namespace orbis {

void ScanDirectory(PaneContext& panes);
// Allocates a PcEntry, links it at the tail and fills it from a search result (the name in its
// padded form). Returns nullptr (and links nothing) when the heap has no room.
PcEntry* AppendPcEntry(PaneContext& panes, const SearchRecord& found);
// The file pass of the scan.
void ListFiles(PaneContext& panes);
// Reads the catalogue of an image-sized file of the list into it (or why it has none), from
// `image`, the file bound to it.
void ReadImageCatalogue(PaneContext& panes, PcEntry& file, const DiskFile& image);
// The directory title for a current directory: shortened to 33 characters when longer.
std::string ShortenDirectoryTitle(const std::string& path);
// Writes the title of the last scan (DirectoryTitle) above the PC pane, on row 4.
void DrawDirectoryTitle(PaneContext& panes);
// Once after each scan: the count of the images it found on the status line, with the wait of a
// result ("DIRECTORY CANNOT BE READ" where it could not read the directory). Nothing otherwise.
void AnnounceImagesFound(PaneContext& panes);

}  // namespace orbis
