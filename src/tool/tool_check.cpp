// check: every problem the check finds, one line each, then a summary line. Exit status 0 when
// nothing but notes was found, 1 when a problem was. A file of no image size is one problem,
// reported as the others are; an image that cannot be read at all (no such file, a directory,
// a read error) is not checked: the reason goes to stderr, and the status is 1 as for any failure.
#include <sys/stat.h>

#include "image/image_check.h"
#include "tool/tool_commands.h"
#include "tool/tool_options.h"

namespace orbis::tool {

int CheckCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {}, line, status)) return status;
  if (line.operands.size() != 1) return WrongUsage(io, "check takes one image name");
  const std::string& arg = line.operands[0];
  const std::string notChecked = Shown(arg) + ": cannot be checked: ";
  host::NameLookup names;
  NamedImage named;
  NamedFile file;
  if (arg.empty()) return Refuse(io, "an empty name names no image");
  if (int err = LookUpNamedFile(names, arg, file)) return Refuse(io, notChecked + SystemErrorText(err));
  if (S_ISREG(file.st.st_mode) && GeometryOfSize(file.st.st_size) == nullptr) {
    uint8_t header[16];
    if (ReadHeader(file.path, header) && AtrSectorCount(header, file.st.st_size) != 0) {
      io.out << "problem: " << NotAnImageWords(file.st.st_size, header) << "\n";
    } else {
      io.out << "problem: the file has " << Count(static_cast<uint64_t>(file.st.st_size), "byte", "bytes")
             << "; images have " << kImageSizesWords << "\n";
    }
    io.out << Shown(arg) << ": 1 problem\n";
    return kRefused;
  }
  if (std::string why = OpenNamedImage(names, arg, named, false); !why.empty()) return Refuse(io, notChecked + why);
  int problems = 0, notes = 0;
  for (const CheckFinding& f : CheckImage(named.image)) {
    io.out << (f.problem ? "problem: " : "note: ") << f.text << "\n";
    (f.problem ? problems : notes) += 1;
  }
  io.out << Shown(arg) << ": " << LayoutWords(*named.image.geometry) << ", ";
  if (problems == 0) {
    io.out << "clean";
  } else {
    io.out << Count(static_cast<uint64_t>(problems), "problem", "problems");
  }
  if (notes) io.out << ", " << Count(static_cast<uint64_t>(notes), "note", "notes");
  io.out << "\n";
  return problems ? kRefused : kDone;
}

}  // namespace orbis::tool
