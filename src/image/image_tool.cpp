// orbisdisk-image: the command words, --help and --version; the commands are in tool_*.cpp.
#include "image/image_tool.h"

#include <algorithm>

#include "image/tool_commands.h"
#include "platform/program_version.h"

namespace orbis {
namespace {

// Takes the words after the program name, answers the help and version requests itself and hands
// everything else to one command function. The first word chooses the command, and the whole word
// list goes along, so a command finds its own name at index 0 and its options and operands after
// it. Whatever the chosen function returns becomes the status of the run. Help and version text go
// to the output stream, and a missing or unknown command ends in WrongUsage.
constexpr const char* kHelp =
    "usage: orbisdisk-image create [-d single|enhanced|double] IMAGE FILE...\n"
    "       orbisdisk-image add IMAGE FILE...\n"
    "       orbisdisk-image delete IMAGE NAME...\n"
    "       orbisdisk-image list [--json] IMAGE\n"
    "       orbisdisk-image extract IMAGE [-C DIR] [NAME...]\n"
    "       orbisdisk-image check IMAGE\n"
    "       orbisdisk-image --help | --version\n"
    "\n"
    "Packs PC files into ATR disk images of Atari 8-bit diskettes (MyDOS) and extracts them.\n"
    "\n"
    "create   writes IMAGE (a path; its directory must exist) holding the FILEs in the order\n"
    "         given, in single (the default), enhanced or double density. A FILE may be any path;\n"
    "         it is stored under the DOS 8.3 short name of its last component, as orbisdisk shows\n"
    "         it (\"my file.txt\" is MYFILE~1.TXT). At most 64 files, within the density's sectors.\n"
    "add      appends the FILEs to IMAGE, keeping its density and its entries in their order.\n"
    "delete   removes the entries NAMEd from IMAGE.\n"
    "list     shows the density, the total and free sectors, and one line per entry: the name\n"
    "         extract writes, its sector count, its start sector and its length in bytes (or\n"
    "         what is damaged). --json prints the same as one JSON document.\n"
    "extract  writes every entry, or the NAMEs given (in any case), as files of the current\n"
    "         directory, or of DIR with -C DIR, under the names list shows.\n"
    "check    reports every problem of IMAGE against the layout, one line each, and notes what\n"
    "         other tools write differently but soundly.\n"
    "\n"
    "The IMAGE of list, extract, check, add and delete is a path, or a bare name of the current\n"
    "directory (its host name, or its short name). Images of other tools are read too: double\n"
    "density with 128-byte boot sectors (183,952 bytes) and enhanced density of 1,040 sectors\n"
    "(133,136 bytes), with DOS 2 or MyDOS on them. Images are written whole through a temporary\n"
    "file: on any refusal or failure an older image stays as it was.\n"
    "\n"
    "Exit status: 0 done; 1 refused, a problem found or a file not extracted; 2 wrong usage.\n";

}  // namespace

// The tests run from top to bottom and the first match returns, so at most one command runs per
// call. The empty list is turned away first because the later tests read args[0].
int RunImageTool(const std::vector<std::string>& args, ToolText& out, ToolText& err) {
  tool::Io io{out, err};
  if (args.empty()) return tool::WrongUsage(io, "a command is needed");
  // --help counts at any position, so "create --help" prints the help and creates nothing. The
  // short forms -h and help count only as the first word, since further on they could be the name
  // of a file.
  if (std::find(args.begin(), args.end(), "--help") != args.end() || args[0] == "-h" || args[0] == "help") {
    out << kHelp;
    return tool::kDone;
  }
  // Only the first word is looked at here; a later --version is left to the command to judge.
  if (args[0] == "--version" || args[0] == "-V") {
    out << "orbisdisk-image " << kProgramVersion << "\n";
    return tool::kDone;
  }
  if (args[0] == "create") return tool::CreateCommand(io, args);
  if (args[0] == "add") return tool::AddCommand(io, args);
  if (args[0] == "delete") return tool::DeleteCommand(io, args);
  if (args[0] == "list") return tool::ListCommand(io, args);
  if (args[0] == "extract") return tool::ExtractCommand(io, args);
  if (args[0] == "check") return tool::CheckCommand(io, args);
  // Words are compared exactly, so "Create" ends here as unknown.
  return tool::WrongUsage(io, "unknown command " + tool::Shown(args[0]));
}

}  // namespace orbis
