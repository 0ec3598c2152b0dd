// check: every problem the check finds, one line each, then a summary line. Exit status 0 when
// nothing but notes was found, 1 when a problem was.
#include <sys/stat.h>

#include "image/image_check.h"
#include "image/tool_commands.h"

namespace orbis::tool {

int CheckCommand(Io& io, const std::vector<std::string>& args) {
  if (args.size() != 2) return WrongUsage(io, "check takes one image name");
  const std::string& arg = args[1];
  Dos dos;
  host::NameLookup names;
  NamedImage named;
  NamedFile file;
  // A file of no image size is one problem, reported as the others are.
  if (!FindNamedFile(io, names, arg, file)) return kRefused;
  if (S_ISREG(file.st.st_mode) && GeometryOfSize(file.st.st_size) == nullptr) {
    io.out << "problem: the file has " << file.st.st_size
           << " bytes; images have 92,176, 133,136, 143,376, 183,952 or 184,336\n"
           << Shown(arg) << ": 1 problem\n";
    return kRefused;
  }
  if (!OpenNamedImage(io, dos, names, arg, named, false)) return kRefused;
  int problems = 0, notes = 0;
  for (const CheckFinding& f : CheckImage(named.image)) {
    io.out << (f.problem ? "problem: " : "note: ") << f.text << "\n";
    (f.problem ? problems : notes) += 1;
  }
  io.out << Shown(arg) << ": " << LayoutWords(*named.image.geometry) << ", ";
  if (problems == 0) {
    io.out << "clean";
  } else {
    io.out << problems << (problems == 1 ? " problem" : " problems");
  }
  if (notes) io.out << ", " << notes << (notes == 1 ? " note" : " notes");
  io.out << "\n";
  return problems ? kRefused : kDone;
}

}  // namespace orbis::tool
