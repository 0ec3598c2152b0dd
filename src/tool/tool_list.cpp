// list: the image's density, VTOC totals and one line per entry with the name extraction writes
// (inside a MyDOS sub-directory with its path, GAMES>PAC.COM), its length in bytes (following the
// chain, as extraction does), its sector count and start sector; a damaged entry shows what is
// wrong in place of its length, a sub-directory says so. --json prints the same as one JSON
// document.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "dos/host_cp437.h"
#include "image/entry_names.h"
#include "image/printable_text.h"
#include "image/sector_chains.h"
#include "tool/tool_commands.h"
#include "tool/tool_entry_args.h"
#include "tool/tool_options.h"

namespace orbis::tool {
namespace {

// A \u escape of one character (two, a surrogate pair, beyond the basic plane).
void AppendEscape(std::string& out, char32_t c) {
  char escape[16];
  if (c < 0x10000) {
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
  } else {
    unsigned v = static_cast<unsigned>(c) - 0x10000;
    std::snprintf(escape, sizeof escape, "\\u%04x\\u%04x", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
  }
  out += escape;
}

// A JSON string of UTF-8 text that keeps every character: " and \ escaped, and written as \u
// escapes the control and bidirectional control characters (so that nothing printed acts on a
// terminal) and, where the output is ASCII, every character outside it. A byte that is not
// UTF-8 is U+FFFD.
std::string Json(std::string_view utf8) {
  const bool ascii = CurrentOutputCharset() == OutputCharset::kAscii;
  std::string out = "\"";
  for (char32_t c : host::DecodeUtf8(utf8)) {
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsControlCharacter(c) || (ascii && c >= 0x80)) {
      AppendEscape(out, c);
    } else {
      host::AppendUtf8(out, c);
    }
  }
  return out + "\"";
}

// A name from an image in full for JSON: its code page 437 characters, each byte below 0x80 the
// character of its number.
std::string JsonCp437(const std::string& cp437) { return Json(host::Cp437ToUtf8(cp437)); }
// A host name or argument in full for JSON: its UTF-8 characters.
std::string JsonHost(const std::string& arg) { return Json(arg); }

// The length column of files[k]: its bytes, what is damaged, or that it is a sub-directory.
std::string LengthWords(const LoadedImage& im, size_t k) {
  if (im.files[k].kind == EntryKind::kSubdirectory)
    return im.Faulty(k) ? "sub-directory, not read: " + SubdirectoryFaultWords(im, k) : "sub-directory";
  ChainWalk w = WalkChain(im, im.files[k]);
  return w.Damaged() ? "damaged: " + DamageWords(w.damage, w.damageSector) : std::to_string(w.bytes);
}

void PrintText(Io& io, const NamedImage& named) {
  const LoadedImage& im = named.image;
  io.out << "density: " << DensityWord(im.geometry->density) << LayoutNote(*im.geometry) << "\n";
  io.out << "total sectors: " << im.TotalSectors() << "\n";
  io.out << "free sectors: " << im.FreeSectors() << "\n";
  // Names are padded by characters, not bytes (code page 437 letters take two bytes in UTF-8), to
  // 14 or to the longest path.
  auto width = [](const std::string& name) {
    size_t shown = 0;
    for (char ch : name) shown += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    return shown;
  };
  size_t column = 14;
  for (size_t k = 0; k < im.files.size(); ++k) column = std::max(column, width(PrintedEntryPath(im, k)) + 1);
  char line[160];
  std::snprintf(line, sizeof line, " %7s %5s  %s\n", "SECTORS", "START", "BYTES");
  io.out << "NAME" << std::string(column - 4, ' ') << line;
  for (size_t k = 0; k < im.files.size(); ++k) {
    const StoredEntry& e = im.files[k];
    std::string length = LengthWords(im, k);
    std::string name = PrintedEntryPath(im, k);
    io.out << name << std::string(column - width(name), ' ');
    std::snprintf(line, sizeof line, " %7u %5u  ", static_cast<unsigned>(e.sectorCount), static_cast<unsigned>(e.startSector));
    io.out << line << length << "\n";
  }
}

void PrintJson(Io& io, const NamedImage& named) {
  const LoadedImage& im = named.image;
  const ImageGeometry& g = *im.geometry;
  io.out << "{\"image\": " << JsonHost(named.file.arg) << ", \"bytes\": " << g.fileSize
         << ", \"density\": " << Json(DensityWord(g.density)) << ", \"sectors\": " << g.sectors
         << ", \"sectorSize\": " << g.sectorSize << ", \"totalSectors\": " << im.TotalSectors()
         << ", \"freeSectors\": " << im.FreeSectors() << ",\n \"entries\": [";
  for (size_t k = 0; k < im.files.size(); ++k) {
    const StoredEntry& e = im.files[k];
    const bool subdirectory = e.kind == EntryKind::kSubdirectory;
    ChainWalk w = subdirectory ? ChainWalk{} : WalkChain(im, e);
    std::string damage = subdirectory ? (im.Faulty(k) ? SubdirectoryFaultWords(im, k) : "")
                                      : (w.Damaged() ? DamageWords(w.damage, w.damageSector) : "");
    std::string name = ExtractName(e.name);
    std::string path = ExtractPath(im, k);
    io.out << (k ? ",\n  " : "\n  ") << "{\"name\": " << (name.empty() ? "null" : JsonCp437(name))
           << ", \"path\": " << (path.empty() ? "null" : JsonCp437(path)) << ", \"directory\": "
           << (subdirectory ? "true" : "false")
           << ", \"stored\": " << JsonCp437(OutputNameOf(e.name)) << ", \"flags\": " << unsigned{e.flags}
           << ", \"sectors\": " << e.sectorCount << ", \"start\": " << e.startSector << ", \"bytes\": "
           << (subdirectory || w.Damaged() ? "null" : std::to_string(w.bytes)) << ", \"damage\": "
           << (damage.empty() ? "null" : Json(damage)) << "}";
  }
  io.out << (im.files.empty() ? "]}\n" : "\n ]}\n");
}

}  // namespace

int ListCommand(Io& io, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kDone;
  if (!ReadCommandLine(io, args, {{'j', false, "json", false}}, line, status)) return status;
  if (line.operands.size() != 1) return WrongUsage(io, "list takes one image name");
  const bool json = !line.options.empty();
  const std::string& imageArg = line.operands[0];
  host::NameLookup names;
  NamedImage named;
  if (std::string why = OpenNamedImage(names, imageArg, named); !why.empty())
    return Refuse(io, Shown(imageArg) + ": " + why);
  if (json) PrintJson(io, named); else PrintText(io, named);
  return kDone;
}

}  // namespace orbis::tool
