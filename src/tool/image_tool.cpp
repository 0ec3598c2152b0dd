// orbisdisk-image: the command words, --help and --version, and the check that the output was
// written; the commands are in tool_*.cpp.
#include "tool/image_tool.h"

#include "dos/program_version.h"
#include "image/printable_text.h"
#include "tool/tool_commands.h"

namespace orbis {
namespace tool {
namespace {

// One string literal: adjacent pieces are joined with nothing added, so each line carries its own
// newline escape. The text is fixed, so a change to the command words in Dispatch, to the exit
// statuses or to the image sizes has to be made here by hand as well. It has to stay plain ASCII,
// because main prints it without setting an output character set.
constexpr const char* kHelp =
    "usage: orbisdisk-image create [-f] [-d single|enhanced|double] [--common-layouts] IMAGE FILE...\n"
    "       orbisdisk-image add IMAGE FILE...\n"
    "       orbisdisk-image delete [-f] IMAGE NAME...\n"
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
    "         An existing IMAGE is replaced only when it is an ATR image or empty; -f replaces\n"
    "         any other file. The image is a data disk: its boot sectors are filler and it holds\n"
    "         no DOS, so boot a DOS disk first and use the image as a second drive.\n"
    "         --common-layouts writes what other tools read as their own: double density as\n"
    "         183952 bytes (128-byte boot sectors), enhanced density as 133136 bytes (1040\n"
    "         sectors, DOS 2.5's second VTOC).\n"
    "add      adds the FILEs to the main directory of IMAGE, in its free sectors.\n"
    "delete   deletes the files NAMEd from IMAGE (a locked one only with -f): a NAME is the name\n"
    "         list shows, in any case, or the stored form in quotes that list shows for a name\n"
    "         DOS would not take, or #N for the Nth entry list shows (counted from 1).\n"
    "         add and delete change IMAGE in place, as DOS does: every other entry (sub-directories\n"
    "         and their files, files left open, entries of unknown flags) keeps its sectors, and\n"
    "         where the sectors of one cannot be found nothing is changed. Through a symbolic\n"
    "         link they change the file it points to. Each locks the image from reading it to\n"
    "         replacing it, so that two of them on one image take effect one after the other.\n"
    "list     shows the density, the total and free sectors, and one line per entry: the name\n"
    "         extract writes, its sector count, its start sector and its length in bytes (or\n"
    "         what is damaged); MyDOS sub-directories, then what they hold with a path such as\n"
    "         GAMES>PAC.COM. --json prints the same as one JSON document.\n"
    "extract  writes every entry, or the NAMEs given (in any case, with their paths), as files of\n"
    "         the current directory, or of DIR with -C DIR, under the names list shows; the\n"
    "         files of a sub-directory go into a directory of its name. An entry that would\n"
    "         replace a file extracted just before under the same name is not extracted.\n"
    "check    reports every problem of IMAGE against the layout, one line each, and notes what\n"
    "         other tools write differently but soundly.\n"
    "\n"
    "Options and operands may come in any order; \"--\" ends the options, so that a FILE or NAME\n"
    "that begins with \"-\" can follow it. The IMAGE of list, extract, check, add and delete is a\n"
    "path, or a bare name of the current directory (its host name, or its short name). Images of\n"
    "other tools are read too: single density with DOS 2 or MyDOS, double density with 128-byte\n"
    "boot sectors (183952 bytes) with DOS 2 or MyDOS, enhanced density of 1040 sectors (133136\n"
    "bytes) with DOS 2.5 or MyDOS, and the older placement of 184336-byte double density (128-byte\n"
    "boot sectors, 384 bytes of padding), told apart by the sector chains. Images are written\n"
    "whole through a temporary file: on any refusal or failure an older image stays as it was.\n"
    "\n"
    "Exit status: 0 done; 1 refused, a problem found, a file not extracted, or an image or the\n"
    "output that could not be read or written; 2 wrong usage.\n";

// Matches the whole word, so "--helpme" is no request for help. Dispatch and AnswersAtOnce share
// this test and the next, which keeps main's skipping of the set-up in step with what is then run.
bool AsksForHelp(const std::string& word) { return word == "--help" || word == "-h" || word == "help"; }
// Case counts: "-V" prints the version, while "-v" ends in Dispatch as an unknown option.
bool AsksForVersion(const std::string& word) { return word == "--version" || word == "-V"; }

// Chooses by the first word alone and hands on the whole list, so "create --help" goes to
// CreateCommand and does not print the help from here.
int Dispatch(Io& io, const std::vector<std::string>& args) {
  // Has to come before args[0] is read, which an empty list does not have.
  if (args.empty()) return WrongUsage(io, "a command is needed");
  const std::string& word = args[0];
  if (AsksForHelp(word)) return PrintHelp(io);
  if (AsksForVersion(word)) return PrintVersion(io);
  if (word == "create") return CreateCommand(io, args);
  if (word == "add") return AddCommand(io, args);
  if (word == "delete") return DeleteCommand(io, args);
  if (word == "list") return ListCommand(io, args);
  if (word == "extract") return ExtractCommand(io, args);
  if (word == "check") return CheckCommand(io, args);
  // A word of two or more characters starting with "-" is called an option; a lone "-" or an empty
  // word falls through to the unknown command below. Both give status 2.
  if (word.size() > 1 && word[0] == '-') return WrongUsage(io, "unknown option " + Shown(word));
  return WrongUsage(io, "unknown command " + Shown(word));
}

}  // namespace

// Reports kDone without looking at the stream; RunImageTool finds a failed write after its flush
// and changes the status.
int PrintHelp(Io& io) {
  io.out << kHelp;
  return kDone;
}

int PrintVersion(Io& io) {
  io.out << "orbisdisk-image " << kProgramVersion << "\n";
  return kDone;
}

}  // namespace tool

// An empty list gives false, so main does the full set-up and Dispatch then reports the wrong
// usage. Only args[0] counts, as in Dispatch.
bool AnswersAtOnce(const std::vector<std::string>& args) {
  return !args.empty() && (tool::AsksForHelp(args[0]) || tool::AsksForVersion(args[0]));
}

// The commands write through references to the caller's streams, so the checks after Dispatch see
// what they wrote.
int RunImageTool(const std::vector<std::string>& args, ToolText& out, ToolText& err) {
  tool::Io io{out, err};
  int status = tool::Dispatch(io, args);
  // Flushed before WriteError is asked, so that a failure on the last buffered text is seen too.
  out.Flush();
  if (int e = out.WriteError()) {
    err << "orbisdisk-image: cannot write the output: " << PrintableSystemError(e) << "\n";
    // Only success is turned into a failure: 0 becomes 1 when the output could not be written,
    // while a 1 or 2 from the command stays as it is.
    if (status == tool::kDone) status = tool::kRefused;
  }
  err.Flush();
  return status;
}

}  // namespace orbis
