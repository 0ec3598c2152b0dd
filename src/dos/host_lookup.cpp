// The name lookup: the names that settle themselves first, then the spellings looked up where
// they are few, then one read of the directory's names.
#include "dos/host_lookup.h"

#include <algorithm>
#include <cstdint>

#include "dos/case_twins.h"
#include "dos/host_calls.h"
#include "dos/host_directory.h"
#include "dos/short_names.h"

namespace orbis::host {
namespace {

// Never more look-ups than this for the questions of one call, however large the directory.
constexpr size_t kMostLookUps = size_t{1} << 16;

// A name not yet answered, with what its own characters say.
struct Question {
  size_t index;  // in the names asked about
  bool valid;    // a valid 8.3 name
  ShortName form;
};

// The look-ups that settle all the questions, or SIZE_MAX where one needs an alias (and so the
// names, which then settle them all).
size_t LookUpsFor(std::span<const Question> open, std::span<const std::string> hostNames) {
  size_t lookUps = 0;
  for (const Question& q : open) {
    if (!q.valid) return SIZE_MAX;
    lookUps += EarlierSpellings(hostNames[q.index], q.form);
  }
  return lookUps;
}

}  // namespace

struct NameLookup::Listed {
  dev_t dev = 0;
  ino_t ino = 0;
  NameStore store;
  std::vector<std::string_view> names;
  std::vector<ShortName> shortNames;  // the listing's, made when an alias is first needed

  // The short name a listing of the names gives `name`; a name not among them is given the one it
  // would have there.
  ShortName ShortNameOf(std::string_view name, bool valid, const ShortName& form) {
    if (valid && !HasEarlierTwin(names, name, form)) return form;
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) {
      std::vector<std::string_view> with = names;
      with.push_back(name);
      std::vector<ShortName> assigned(with.size());
      AssignShortNames(with, assigned);
      return assigned.back();
    }
    return Assigned()[static_cast<size_t>(at - names.begin())];
  }

  // The name whose short name is `shortName`, or empty.
  std::string_view HostNameOf(const ShortName& shortName) {
    // A form some names have is the first one's: names keep their forms before aliases are given.
    const std::string_view first = FirstWithForm(names, shortName);
    if (!first.empty() || shortName.View().find('~') == std::string_view::npos) return first;  // aliases have ~N
    const std::vector<ShortName>& assigned = Assigned();
    for (size_t i = 0; i < names.size(); ++i)
      if (assigned[i].View() == shortName.View()) return names[i];
    return {};
  }

  const std::vector<ShortName>& Assigned() {
    if (shortNames.size() != names.size()) {
      shortNames.resize(names.size());
      AssignShortNames(names, shortNames);
    }
    return shortNames;
  }
};

NameLookup::NameLookup(double lookUpsPerByte) : lookUpsPerByte_(lookUpsPerByte) {}
NameLookup::~NameLookup() = default;

int NameLookup::Listings() const { return static_cast<int>(listed_.size()); }

NameLookup::Listed* NameLookup::Known(const struct stat& directory) const {
  for (const auto& l : listed_)
    if (l->dev == directory.st_dev && l->ino == directory.st_ino) return l.get();
  return nullptr;
}

NameLookup::Listed& NameLookup::ListingOf(const std::string& directory) {
  struct stat st;
  if (StatAt(AT_FDCWD, directory.c_str(), &st) != 0) {
    if (!unreadable_) unreadable_ = std::make_unique<Listed>();
    return *unreadable_;
  }
  if (Listed* known = Known(st)) return *known;
  auto l = std::make_unique<Listed>();
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->names = ListableNames(directory, l->store);
  listed_.push_back(std::move(l));
  return *listed_.back();
}

std::string NameLookup::ShortNameOf(const std::string& directory, const std::string& hostName) {
  return ShortNamesOf(directory, std::span<const std::string>(&hostName, 1))[0];
}

std::vector<std::string> NameLookup::ShortNamesOf(const std::string& directory, std::span<const std::string> hostNames) {
  std::vector<std::string> answers(hostNames.size());
  std::vector<Question> open;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    Question q{i, false, {}};
    q.valid = ValidDosForm(hostNames[i], q.form);
    if (q.valid && IsItsOwnForm(hostNames[i], q.form))
      answers[i] = std::string(q.form.View());
    else
      open.push_back(q);
  }
  if (open.empty()) return answers;

  struct stat st;
  if (StatAt(AT_FDCWD, directory.c_str(), &st) == 0 && Known(st) == nullptr) {
    // The spellings are looked up where all of them together cost less than reading the names.
    const double room = static_cast<double>(st.st_size) * lookUpsPerByte_;
    const size_t budget = room < static_cast<double>(kMostLookUps) ? static_cast<size_t>(room) : kMostLookUps;
    if (LookUpsFor(open, hostNames) <= budget) {
      std::erase_if(open, [&](const Question& q) {
        if (FindEarlierTwin(directory, hostNames[q.index], q.form, budget) != Twin::kNone) return false;
        answers[q.index] = std::string(q.form.View());
        return true;
      });
    }
  }
  if (open.empty()) return answers;
  Listed& l = ListingOf(directory);
  for (const Question& q : open) answers[q.index] = std::string(l.ShortNameOf(hostNames[q.index], q.valid, q.form).View());
  return answers;
}

std::string NameLookup::HostNameOf(const std::string& directory, const std::string& shortName) {
  if (shortName.empty() || shortName.size() > sizeof(ShortName::text)) return {};
  return std::string(ListingOf(directory).HostNameOf(ShortName::Of(shortName)));
}

}  // namespace orbis::host
