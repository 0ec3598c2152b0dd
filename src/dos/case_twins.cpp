#include "dos/case_twins.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "dos/host_calls.h"
#include "dos/host_cp437.h"

namespace orbis::host {
namespace {

// The characters whose DOS capital is the code page 437 byte `capital` (itself among them), in
// Unicode order, which is the byte order of their UTF-8.
const std::vector<char32_t>& SpellingsOf(char capital) {
  static const std::array<std::vector<char32_t>, 256> table = [] {
    std::array<std::vector<char32_t>, 256> t;
    for (int b = 1; b < 256; ++b) t[Cp437Upper(static_cast<uint8_t>(b))].push_back(Cp437ToUnicode(static_cast<uint8_t>(b)));
    for (std::vector<char32_t>& choices : t) std::sort(choices.begin(), choices.end());
    return t;
  }();
  return table[static_cast<uint8_t>(capital)];
}

// Steps `digits` from `from` on to the next spelling of the characters there (the last one
// fastest); false after the last.
bool NextSpelling(std::vector<size_t>& digits, size_t from, std::string_view capitals) {
  for (size_t j = capitals.size(); j-- > from;) {
    if (++digits[j] < SpellingsOf(capitals[j]).size()) return true;
    digits[j] = 0;
  }
  return false;
}

// What one spelling is in the directory open as `fd`; `self` is the name's own file, if any.
Twin LookUp(int fd, const std::string& spelling, const struct stat* self) {
  struct stat st;
  if (StatAt(fd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Twin::kNone : Twin::kUnknown;
  // The name's own file: the name itself where the file has no other name (a directory may be
  // mounted under another).
  if (self != nullptr && st.st_dev == self->st_dev && st.st_ino == self->st_ino)
    return !S_ISDIR(st.st_mode) && st.st_nlink == 1 ? Twin::kNone : Twin::kUnknown;
  if (S_ISLNK(st.st_mode) && StatAt(fd, spelling.c_str(), &st) != 0) return Twin::kNone;  // not listed
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? Twin::kListed : Twin::kNone;
}

}  // namespace

bool IsItsOwnForm(std::string_view name, const ShortName& form) { return Cp437ToUtf8(form.View()) == name; }

size_t EarlierSpellings(std::string_view name, const ShortName& form) {
  const std::u32string chars = DecodeUtf8(name);
  const std::string_view capitals = form.View();
  if (chars.size() != capitals.size()) return 0;
  // A spelling comes first where it first differs from the name, by a character before the name's.
  size_t count = 0, after = 1;
  for (size_t k = capitals.size(); k-- > 0;) {
    const std::vector<char32_t>& choices = SpellingsOf(capitals[k]);
    count += static_cast<size_t>(std::lower_bound(choices.begin(), choices.end(), chars[k]) - choices.begin()) * after;
    after *= choices.size();
  }
  return count;
}

Twin FindEarlierTwin(const std::string& directory, const std::string& name, const ShortName& form, size_t mostLookUps) {
  if (EarlierSpellings(name, form) > mostLookUps) return Twin::kUnknown;
  const int fd = OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Twin::kNone;
  struct stat self;
  const bool haveSelf = StatAt(fd, name.c_str(), &self, AT_SYMLINK_NOFOLLOW) == 0;
  const std::u32string chars = DecodeUtf8(name);
  const std::string_view capitals = form.View();
  std::vector<std::vector<std::string>> utf8(capitals.size());  // each spelling of each character
  for (size_t k = 0; k < capitals.size(); ++k)
    for (char32_t c : SpellingsOf(capitals[k])) AppendUtf8(utf8[k].emplace_back(), c);
  std::vector<size_t> digits(capitals.size());
  std::string prefix, spelling;  // prefix: the name's characters before position k
  Twin twin = Twin::kNone;
  for (size_t k = 0; k < capitals.size() && twin == Twin::kNone; ++k) {
    const std::vector<char32_t>& choices = SpellingsOf(capitals[k]);
    for (size_t choice = 0; choice < choices.size() && choices[choice] < chars[k] && twin == Twin::kNone; ++choice) {
      std::fill(digits.begin() + static_cast<std::ptrdiff_t>(k) + 1, digits.end(), 0);
      do {
        spelling.assign(prefix).append(utf8[k][choice]);
        for (size_t j = k + 1; j < capitals.size(); ++j) spelling.append(utf8[j][digits[j]]);
        twin = LookUp(fd, spelling, haveSelf ? &self : nullptr);
      } while (twin == Twin::kNone && NextSpelling(digits, k + 1, capitals));
    }
    AppendUtf8(prefix, chars[k]);
  }
  Close(fd);
  return twin;
}

std::string_view FirstWithForm(std::span<const std::string_view> names, const ShortName& form) {
  const std::string_view capitals = form.View();
  if (capitals.empty()) return {};
  // What a twin's first byte and length can be, to pass over most names at a glance.
  std::array<bool, 256> firstBytes{};
  for (char32_t c : SpellingsOf(capitals[0])) {
    std::string utf8;
    AppendUtf8(utf8, c);
    firstBytes[static_cast<uint8_t>(utf8[0])] = true;
  }
  const size_t shortest = capitals.size(), longest = 3 * capitals.size();
  bool found = false;
  std::string_view first;
  for (std::string_view other : names) {
    if (other.size() < shortest || other.size() > longest || !firstBytes[static_cast<uint8_t>(other[0])]) continue;
    if (found && !(other < first)) continue;
    ShortName otherForm;
    if (ValidDosForm(other, otherForm) && otherForm.View() == capitals) {
      first = other;
      found = true;
    }
  }
  return first;
}

bool HasEarlierTwin(std::span<const std::string_view> names, std::string_view name, const ShortName& form) {
  const std::string_view first = FirstWithForm(names, form);
  return !first.empty() && first < name;
}

}  // namespace orbis::host
