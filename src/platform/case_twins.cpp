/*
 * Tells whether a directory holds another host name that folds to the same DOS form and sorts
 * ahead of a given one. One route builds the candidate spellings from the form's capitals and
 * looks each up on the file system; the other scans names already read. Both order names by their
 * UTF-8 bytes.
 */
#include "platform/case_twins.h"

#include <array>
#include <cerrno>
#include <vector>

#include "platform/host_calls.h"
#include "platform/host_cp437.h"

namespace orbis::host {
namespace {

constexpr size_t kMostSpellings = 256;

// The code page 437 bytes whose DOS capital is `capital` (itself among them).
const std::vector<uint8_t>& SpellingsOf(uint8_t capital) {
  static const std::array<std::vector<uint8_t>, 256> table = [] {
    std::array<std::vector<uint8_t>, 256> t;
    for (int b = 1; b < 256; ++b) t[Cp437Upper(static_cast<uint8_t>(b))].push_back(static_cast<uint8_t>(b));
    return t;
  }();
  return table[capital];
}

}  // namespace

bool IsItsOwnForm(std::string_view name, const ShortName& form) { return Cp437ToUtf8(form.View()) == name; }

Twin FindEarlierTwin(const std::string& directory, const std::string& name, const ShortName& form) {
  const std::string_view capitals = form.View();
  size_t count = 1;
  for (char c : capitals) {
    // CAFE has 2 * 5 * 2 * 5 = 100 spellings, as A and E also stand for accented letters; AAAA
    // reaches 625 and is given up before the directory is opened.
    count *= SpellingsOf(static_cast<uint8_t>(c)).size();
    if (count > kMostSpellings) return Twin::kUnknown;
  }
  int fd = OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Twin::kNone;  // a directory that cannot be read lists nothing
  struct stat self;
  const bool haveSelf = StatAt(fd, name.c_str(), &self, AT_SYMLINK_NOFOLLOW) == 0;
  Twin twin = Twin::kNone;
  std::string spelling(capitals.size(), ' ');
  for (size_t n = 0; n < count && twin == Twin::kNone; ++n) {
    // The digits of n, in a base that changes with each character, pick the bytes: for CAFE, n = 3
    // gives caFE.
    size_t rest = n;
    for (size_t i = 0; i < capitals.size(); ++i) {
      const std::vector<uint8_t>& choices = SpellingsOf(static_cast<uint8_t>(capitals[i]));
      spelling[i] = static_cast<char>(choices[rest % choices.size()]);
      rest /= choices.size();
    }
    const std::string other = Cp437ToUtf8(spelling);
    if (!(other < name)) continue;  // the name itself, and the spellings after it
    struct stat st;
    if (StatAt(fd, other.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) twin = Twin::kUnknown;
      continue;
    }
    if (haveSelf && st.st_dev == self.st_dev && st.st_ino == self.st_ino) continue;
    // The link is followed only after the identity check, so a link pointing at the name itself
    // still counts; st then describes the target for the type test.
    if (S_ISLNK(st.st_mode) && StatAt(fd, other.c_str(), &st) != 0) continue;  // broken links are not listed
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) twin = Twin::kListed;
  }
  Close(fd);
  return twin;
}

bool HasEarlierTwin(std::span<const std::string_view> names, std::string_view name, const ShortName& form) {
  for (std::string_view other : names) {
    ShortName otherForm;
    if (other < name && ValidDosForm(other, otherForm) && otherForm.View() == form.View()) return true;
  }
  return false;
}

}  // namespace orbis::host
