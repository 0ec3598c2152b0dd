// The name lookup: the settled cases first, then one listing of names per directory.
#include "platform/host_lookup.h"

#include <sys/stat.h>

#include <cctype>

#include "platform/host_calls.h"
#include "platform/host_directory.h"
#include "platform/short_names.h"

namespace orbis::host {
namespace {

constexpr size_t kMostProbes = 256;
// A listing costs about one look-up per entry; a directory takes some 32 bytes per entry.
constexpr off_t kBytesPerEntry = 32;

bool IsAscii(const std::string& s) {
  for (char ch : s)
    if (static_cast<uint8_t>(ch) >= 0x80) return false;
  return true;
}

bool Listable(const std::string& path) {
  struct stat st;
  return StatAt(AT_FDCWD, path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

// The case variants of `name` that come before it in byte order: for each lower-case letter, the
// variants equal before it, in capitals there, and in any case after it.
size_t EarlierCaseVariants(const std::string& name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(name[i]))) letters.push_back(i);
  size_t count = 0;
  for (size_t k = 0; k < letters.size() && count <= kMostProbes; ++k)
    if (std::islower(static_cast<unsigned char>(name[letters[k]]))) count += size_t{1} << std::min<size_t>(letters.size() - k - 1, 16);
  return count;
}

// Whether one of those variants is listed in `directory`.
bool EarlierCaseTwinExists(const std::string& directory, const std::string& name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(name[i]))) letters.push_back(i);
  for (size_t k = 0; k < letters.size(); ++k) {
    if (!std::islower(static_cast<unsigned char>(name[letters[k]]))) continue;
    size_t rest = letters.size() - k - 1;
    for (size_t bits = 0; bits < (size_t{1} << rest); ++bits) {
      std::string v = name;
      v[letters[k]] = static_cast<char>(std::toupper(static_cast<unsigned char>(v[letters[k]])));
      for (size_t j = 0; j < rest; ++j) {
        char& ch = v[letters[k + 1 + j]];
        ch = static_cast<char>((bits >> j) & 1 ? std::toupper(static_cast<unsigned char>(ch))
                                               : std::tolower(static_cast<unsigned char>(ch)));
      }
      if (Listable(directory + "/" + v)) return true;
    }
  }
  return false;
}

}  // namespace

struct NameLookup::Listed {
  dev_t dev;
  ino_t ino;
  NameStore store;
  std::vector<std::string_view> names;
  std::vector<ShortName> shortNames;
};

NameLookup::NameLookup() = default;
NameLookup::~NameLookup() = default;

int NameLookup::Listings() const { return static_cast<int>(listed_.size()); }

const NameLookup::Listed* NameLookup::Known(const struct stat& directory) const {
  for (const auto& l : listed_)
    if (l->dev == directory.st_dev && l->ino == directory.st_ino) return l.get();
  return nullptr;
}

const NameLookup::Listed* NameLookup::ListingOf(const std::string& directory) {
  struct stat st;
  if (StatAt(AT_FDCWD, directory.c_str(), &st) != 0) return nullptr;
  if (const Listed* known = Known(st)) return known;
  auto l = std::make_unique<Listed>();
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->names = ListableNames(directory, l->store);
  l->shortNames.resize(l->names.size());
  AssignShortNames(l->names, l->shortNames);
  listed_.push_back(std::move(l));
  return listed_.back().get();
}

std::string NameLookup::ShortNameOf(const std::string& directory, const std::string& hostName) {
  ShortName form;
  if (IsAscii(hostName) && ValidDosForm(hostName, form)) {
    if (form == hostName) return hostName;
    // The variants are looked up one by one where that costs less than a listing would.
    size_t probes = EarlierCaseVariants(hostName);
    struct stat st;
    if (probes <= kMostProbes && StatAt(AT_FDCWD, directory.c_str(), &st) == 0 && !Known(st) &&
        static_cast<off_t>(probes) * kBytesPerEntry * 2 <= st.st_size && !EarlierCaseTwinExists(directory, hostName))
      return std::string(form.View());
  }
  const Listed* l = ListingOf(directory);
  if (l == nullptr) return {};
  for (size_t i = 0; i < l->names.size(); ++i)
    if (l->names[i] == hostName) return std::string(l->shortNames[i].View());
  return {};
}

std::string NameLookup::HostNameOf(const std::string& directory, const std::string& shortName) {
  const Listed* l = ListingOf(directory);
  if (l == nullptr) return {};
  for (size_t i = 0; i < l->shortNames.size(); ++i)
    if (l->shortNames[i] == shortName) return std::string(l->names[i]);
  return {};
}

}  // namespace orbis::host
