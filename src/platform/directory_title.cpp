#include "platform/directory_title.h"

#include <array>
#include <cerrno>

#include "platform/host_calls.h"
#include "platform/host_cp437.h"

namespace orbis::host {
namespace {

// Spellings of a name looked up one by one at most; with more, the parent is read instead.
constexpr size_t kMostSpellings = 256;
// A parent of so many names leaves its scratch memory to the system when it has been read.
constexpr size_t kManyNames = 1024;

// The code page 437 bytes whose DOS capital is `capital` (itself among them).
const std::vector<uint8_t>& SpellingsOf(uint8_t capital) {
  static const std::array<std::vector<uint8_t>, 256> table = [] {
    std::array<std::vector<uint8_t>, 256> t;
    for (int b = 1; b < 256; ++b) t[Cp437Upper(static_cast<uint8_t>(b))].push_back(static_cast<uint8_t>(b));
    return t;
  }();
  return table[capital];
}

enum class Twin { kNone, kListed, kUnknown };

// Whether a host name of the DOS form `form` that comes before `component` in byte order is
// listed in `parent`: each spelling of the form that could be one is looked up by name.
Twin EarlierTwin(const std::string& parent, const std::string& component, const ShortName& form) {
  const std::string_view capitals = form.View();
  size_t count = 1;
  for (char c : capitals) {
    count *= SpellingsOf(static_cast<uint8_t>(c)).size();
    if (count > kMostSpellings) return Twin::kUnknown;
  }
  int fd = OpenAt(AT_FDCWD, parent.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Twin::kNone;  // a parent that cannot be read lists nothing
  struct stat self;
  const bool haveSelf = StatAt(fd, component.c_str(), &self, AT_SYMLINK_NOFOLLOW) == 0;
  Twin twin = Twin::kNone;
  std::string spelling(capitals.size(), ' ');
  for (size_t n = 0; n < count && twin == Twin::kNone; ++n) {
    size_t rest = n;
    for (size_t i = 0; i < capitals.size(); ++i) {
      const std::vector<uint8_t>& choices = SpellingsOf(static_cast<uint8_t>(capitals[i]));
      spelling[i] = static_cast<char>(choices[rest % choices.size()]);
      rest /= choices.size();
    }
    const std::string name = Cp437ToUtf8(spelling);
    if (!(name < component)) continue;  // the component itself, and the spellings after it
    struct stat st;
    if (StatAt(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) twin = Twin::kUnknown;
      continue;
    }
    // On a file system that ignores case, the other spellings find the component itself.
    if (haveSelf && st.st_dev == self.st_dev && st.st_ino == self.st_ino) continue;
    if (S_ISLNK(st.st_mode) && StatAt(fd, name.c_str(), &st) != 0) continue;  // broken links are not listed
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) twin = Twin::kListed;
  }
  Close(fd);
  return twin;
}

bool HasEarlierTwin(const std::vector<std::string_view>& names, std::string_view component, const ShortName& form) {
  for (std::string_view name : names) {
    ShortName other;
    if (name < component && ValidDosForm(name, other) && other.View() == form.View()) return true;
  }
  return false;
}

}  // namespace

std::string DirectoryTitles::TitleOf(const std::string& hostPath) {
  std::string title = "C:\\";
  std::string parent = "/";
  bool first = true;
  size_t at = 1;
  // For /home//user this asks for home in / and user in /home; the empty component is skipped.
  while (at < hostPath.size()) {
    size_t slash = hostPath.find('/', at);
    if (slash == std::string::npos) slash = hostPath.size();
    const std::string component = hostPath.substr(at, slash - at);
    at = slash + 1;
    if (component.empty()) continue;
    if (!first) title += '\\';
    title += ShortNameIn(parent, component).View();
    first = false;
    parent += (parent.size() > 1 ? "/" : "") + component;
  }
  return title;
}

ShortName DirectoryTitles::ShortNameIn(const std::string& parent, const std::string& component) {
  ShortName form;
  const bool valid = ValidDosForm(component, form);
  if (valid && Cp437ToUtf8(form.View()) == component) return form;  // already in capitals
  DirectoryStamp stamp;
  const bool stamped = DirectoryStampOf(parent.c_str(), stamp);  // before anything is read
  if (stamped)
    for (const Known& k : known_)
      if (k.stamp == stamp && k.parent == parent && k.component == component) return k.shortName;

  ShortName shortName = form;
  const Twin twin = valid ? EarlierTwin(parent, component, form) : Twin::kListed;
  if (twin != Twin::kNone) {
    NameStore store;
    std::vector<std::string_view> names = ListableNames(parent, store);
    if (!valid || twin == Twin::kListed || HasEarlierTwin(names, component, form)) {
      size_t index = 0;
      while (index < names.size() && names[index] != component) ++index;
      if (index == names.size()) names.push_back(component);  // a parent that cannot be read
      std::vector<ShortName> shortNames(names.size());
      AssignShortNames(names, shortNames);
      shortName = shortNames[index];
    }
    if (names.size() >= kManyNames) {
      std::vector<std::string_view>().swap(names);
      store = NameStore();
      GiveBackFreeMemory();
    }
  }
  if (stamped) {
    if (known_.size() == kMostKnown) known_.erase(known_.begin());
    known_.push_back({parent, component, stamp, shortName});
  }
  return shortName;
}

}  // namespace orbis::host
