// DOS 8.3 short names for the host names of one directory. Pure functions: no file system.
//
// A host name that is already a valid 8.3 name in code page 437 keeps it in capitals
// (readme.txt is README.TXT); any other name, and the later (in byte order of the host names) of
// two names that differ only in case, gets an alias in the manner of long-name file systems:
// characters DOS forbids become _, blanks and extra dots go, the base is cut to six characters plus
// ~N and the extension to the first three characters after the last dot (My Long Name.bas is
// MYLONG~1.BAS). Characters that code page 437 lacks become _. The names that keep their form are
// reserved first, then the aliases are given in name order, so a directory always gets the same.
//
// The assignment takes time linear in the names after sorting them (a radix sort on the bytes
// past those they all share): each run of aliases that differ only in their number keeps the
// lowest number not yet known to be taken.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbis {

// A short name kept in place: up to 12 code page 437 bytes. (An alias numbered above 9,999,999,
// which only a directory of more than ten million names could reach, loses its extension's last
// characters.)
struct ShortName {
  uint8_t length = 0;
  char text[12] = {};

  // The first 12 bytes of `s`.
  static ShortName Of(std::string_view s) {
    ShortName n;
    for (char ch : s.substr(0, sizeof n.text)) n.text[n.length++] = ch;
    return n;
  }
  std::string_view View() const { return {text, length}; }
  operator std::string_view() const { return View(); }
  size_t size() const { return length; }
  friend bool operator==(const ShortName& a, std::string_view b) { return a.View() == b; }
  friend auto operator<=>(const ShortName& a, std::string_view b) { return a.View() <=> b; }
};

// result[i] is the short name (code page 437 bytes, capitals) of hostNames[i]. The host names
// must be distinct and must not be "." or "..".
std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames);
// The same into place, for a listing: shortNames[i] for hostNames[i]; the spans are as long.
void AssignShortNames(std::span<const std::string_view> hostNames, std::span<ShortName> shortNames);
// True when the host name is a valid 8.3 name in code page 437; `form` is then its capitals, the
// short name it keeps unless a case twin before it in byte order keeps that.
bool ValidDosForm(std::string_view hostName, ShortName& form);

// DOS upper case of a code page 437 name.
std::string UpperDosName(std::string_view name);
// The padded form the program lists and opens names in: blanks inserted before the dot until it
// is the 9th character, within 12 characters ("AB.COM" becomes "AB      .COM"); a name without
// a dot, or one that starts with a dot ("README", ".."), stays as it is.
void PadBaseName(std::string& name);
// The name without its fill blanks ("AB      .COM" is "AB.COM"); an empty extension goes with its
// dot ("README  .   " is "README").
std::string StripFillBlanks(std::string_view name);
// True for a code page 437 name of the form NAME.EXT (1 to 8, then optionally a dot and 1 to 3)
// made only of characters DOS allows in file names; "." and ".." are not.
bool IsValidDosName(std::string_view name);

}  // namespace orbis
