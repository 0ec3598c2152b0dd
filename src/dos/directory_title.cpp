/*
 * Builds a DOS path by walking a host path from the root and asking for each component's short
 * name in the directory reached so far. Each name is settled by the cheapest step that can do it:
 * the name alone, an answer kept under the parent's present stamp, look-ups of possible twins, and
 * last the parent's list of names. Answers found past the first step are kept if the parent could
 * be stamped.
 */
#include "dos/directory_title.h"

#include "dos/case_twins.h"

namespace orbis::host {
namespace {

// A parent of so many names leaves its scratch memory to the system when it has been read.
constexpr size_t kManyNames = 1024;

}  // namespace

std::string DirectoryTitles::TitleOf(const std::string& hostPath) {
  std::string title = "C:\\";
  std::string parent = "/";
  bool first = true;
  size_t at = 1;
  while (at < hostPath.size()) {
    size_t slash = hostPath.find('/', at);
    if (slash == std::string::npos) slash = hostPath.size();
    const std::string component = hostPath.substr(at, slash - at);
    at = slash + 1;
    if (component.empty()) continue;
    // The root already ends in a backslash: without twins, /home/user gives C:\HOME, then
    // C:\HOME\USER.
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
  if (valid && IsItsOwnForm(component, form)) return form;
  DirectoryStamp stamp;
  const bool stamped = DirectoryStampOf(parent.c_str(), stamp);  // before anything is read
  if (stamped)
    for (const Known& k : known_)
      if (k.stamp == stamp && k.parent == parent && k.component == component) return k.shortName;

  ShortName shortName = form;
  // A name without a valid form counts as kListed, which forces the reading its alias needs.
  const Twin twin = valid ? FindEarlierTwin(parent, component, form) : Twin::kListed;
  if (twin != Twin::kNone) {
    NameStore store;
    std::vector<std::string_view> names = ListableNames(parent, store);
    // After kUnknown the names decide: with no earlier twin among them, the form stands.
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
    // A hit does not move its entry, so the one dropped is the oldest added, not the least used.
    if (known_.size() == kMostKnown) known_.erase(known_.begin());
    known_.push_back({parent, component, stamp, shortName});
  }
  return shortName;
}

}  // namespace orbis::host
