#include "platform/short_names.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/host_cp437.h"

namespace orbis {
namespace {

bool IsDosNameChar(uint8_t c) {
  if (c >= 0x80) return c != 0xFF;  // 0xFF looks like a blank
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool AllAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<uint8_t>(ch) >= 0x80) return false;
  return true;
}

// The host name in code page 437, or nothing when a character has no place in it.
std::optional<std::string> ExactCp437(std::string_view hostName) {
  if (AllAscii(hostName)) return std::string(hostName);  // the usual case: the same bytes
  std::string out;
  for (char32_t c : host::DecodeUtf8(hostName)) {
    int b = host::UnicodeToCp437(c);
    if (b < 0 || c == U'\uFFFD') return std::nullopt;
    out += static_cast<char>(b);
  }
  return out;
}

// The host name in code page 437 with _ for what the code page lacks.
std::string LossyCp437(std::string_view hostName) {
  if (AllAscii(hostName)) return std::string(hostName);
  std::string out;
  for (char32_t c : host::DecodeUtf8(hostName)) {
    int b = host::UnicodeToCp437(c);
    out += b < 0 || c == U'\uFFFD' ? '_' : static_cast<char>(b);
  }
  return out;
}

struct AliasStem {
  std::string base, ext;
};

// Filters one part of a name for an alias: blanks and dots go, forbidden characters become _.
std::string AliasPart(std::string_view part) {
  std::string out;
  for (char ch : part) {
    uint8_t c = host::Cp437Upper(static_cast<uint8_t>(ch));
    if (c == ' ' || c == '.') continue;
    out += IsDosNameChar(c) ? static_cast<char>(c) : '_';
  }
  return out;
}

AliasStem MakeStem(std::string_view hostName) {
  std::string name = LossyCp437(hostName);
  size_t start = name.find_first_not_of('.');
  std::string_view rest = start == std::string::npos ? std::string_view() : std::string_view(name).substr(start);
  size_t dot = rest.rfind('.');
  AliasStem stem;
  if (dot == std::string_view::npos) {
    stem.base = AliasPart(rest);
  } else {
    stem.base = AliasPart(rest.substr(0, dot));
    stem.ext = AliasPart(rest.substr(dot + 1)).substr(0, 3);
  }
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

std::string MakeAlias(const AliasStem& stem, int n) {
  std::string suffix = "~" + std::to_string(n);
  std::string alias = stem.base.substr(0, suffix.size() < 8 ? 8 - suffix.size() : 0) + suffix;
  if (!stem.ext.empty()) alias += "." + stem.ext;
  return alias;
}

}  // namespace

std::string UpperDosName(std::string_view name) {
  std::string out(name);
  for (char& ch : out) ch = static_cast<char>(host::Cp437Upper(static_cast<uint8_t>(ch)));
  return out;
}

std::string StripFillBlanks(std::string_view name) {
  std::string out;
  for (char ch : name)
    if (ch != ' ') out += ch;
  // A padded name without an extension ("README  .   ") is the bare name, as DOS takes it.
  if (out.size() > 1 && out.back() == '.' && out != "..") out.pop_back();
  return out;
}

bool IsValidDosName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char ch : base)
    if (!IsDosNameChar(static_cast<uint8_t>(ch))) return false;
  for (char ch : ext)
    if (!IsDosNameChar(static_cast<uint8_t>(ch))) return false;
  return true;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames) {
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> result(hostNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(hostNames.size() * 2);
  // Names that are valid 8.3 names keep them, the first of each case-folded spelling only.
  for (size_t i : order) {
    std::optional<std::string> exact = ExactCp437(hostNames[i]);
    if (!exact) continue;
    std::string upper = UpperDosName(*exact);
    if (IsValidDosName(upper) && taken.insert(upper).second) result[i] = upper;
  }
  // The others get the first free ~N of their stem; the count per stem only saves searching.
  std::unordered_map<std::string, int> nextNumber;
  for (size_t i : order) {
    if (!result[i].empty()) continue;
    AliasStem stem = MakeStem(hostNames[i]);
    int& n = nextNumber[stem.base.substr(0, 6) + "." + stem.ext];
    if (n == 0) n = 1;
    std::string alias;
    do alias = MakeAlias(stem, n++);
    while (!taken.insert(alias).second);
    result[i] = alias;
  }
  return result;
}

void PadBaseName(std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0) return;
  while (dot < 8 && name.size() < 12) name.insert(dot++, 1, ' ');
}

}  // namespace orbis
