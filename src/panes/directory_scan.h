// The directory scan: builds the PC list (sub-directories, files, drives), reads the catalogue of
// every image-sized file, counts what it listed and writes the directory title above the left
// pane. Every scan starts by returning the heap to HeapMark.
#pragma once

#include <string>

#include "shell/program.h"

namespace orbis {

void ScanDirectory(Program& program);
// Allocates a PcEntry, links it at the tail and fills it from the current search result.
// Returns nullptr (and links nothing) when the heap has no room.
PcEntry* AppendPcEntry(Program& program);
// Inserts blanks before the dot until it is the 9th character (AB.COM -> "AB      .COM").
void PadBaseName(std::string& name);
// The file pass of the scan.
void ListFiles(Program& program);
// Reads the catalogue of the image-sized file in the current search result into PcListTail.
void ReadImageCatalogue(Program& program);
// The directory title for a current directory: shortened to 33 characters when longer.
std::string ShortenDirectoryTitle(const std::string& path);

}  // namespace orbis
