// How the image engine reports its steps: the writer and the extractor call an observer before
// each step, so that the shell can show its status messages (and the command-line tool its lines)
// without the engine knowing the screen. ProgressText gives the program's own message of a step.
#pragma once

#include <string>
#include <string_view>

namespace orbis {

enum class ImageStep {
  kHeader,       // "WRITING IMAGE HEADER"
  kBootSectors,  // "WRITING BOOT SECTORS"
  kAddingFile,   // "ADDING FILE: <name> (<n>)"
  kFreeSectors,  // "WRITING FREE SECTORS"
  kVtoc,         // "WRITING VTOC"
  kDirectory,    // "WRITING DIRECTORY"
  kExtracting,   // "EXTRACTING: <name> (<n>)"
};

class ImageProgress {
 public:
  virtual ~ImageProgress() = default;
  // name and number only for kAddingFile (the PC name as listed, padded) and kExtracting (the
  // output name, padded 8.3 form); number counts from 1 in selection order.
  virtual void Report(ImageStep step, std::string_view name, int number) = 0;
};

// An observer that ignores every step.
class NoProgress final : public ImageProgress {
 public:
  void Report(ImageStep, std::string_view, int) override {}
};

// The status-line text of a step, e.g. "ADDING FILE: GAME    .COM (3)".
inline std::string ProgressText(ImageStep step, std::string_view name, int number) {
  switch (step) {
    case ImageStep::kHeader: return "WRITING IMAGE HEADER";
    case ImageStep::kBootSectors: return "WRITING BOOT SECTORS";
    case ImageStep::kAddingFile: return "ADDING FILE: " + std::string(name) + " (" + std::to_string(number) + ")";
    case ImageStep::kFreeSectors: return "WRITING FREE SECTORS";
    case ImageStep::kVtoc: return "WRITING VTOC";
    case ImageStep::kDirectory: return "WRITING DIRECTORY";
    case ImageStep::kExtracting: return "EXTRACTING: " + std::string(name) + " (" + std::to_string(number) + ")";
  }
  return {};
}

}  // namespace orbis
