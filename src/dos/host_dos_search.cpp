// The DOS directory services: searches, the current directory and the drives. The file system is
// drive C: and its root is C:\; there are no other drives.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/host_calls.h"
#include "dos/host_dos.h"
#include "dos/short_names.h"

namespace orbis {
namespace {

constexpr uint64_t kListingReuseMs = 1000;

// The 11 characters of a name or pattern in the fields of a DOS directory entry; * fills its
// field with ?.
std::string Fields(std::string_view name) {
  std::string out(11, ' ');
  size_t dot = name.find('.');
  std::string_view parts[2] = {name.substr(0, dot), dot == std::string_view::npos ? "" : name.substr(dot + 1)};
  size_t widths[2] = {8, 3}, at = 0;
  for (int p = 0; p < 2; ++p) {
    for (size_t i = 0; i < parts[p].size() && i < widths[p]; ++i) {
      if (parts[p][i] == '*') {
        for (size_t k = i; k < widths[p]; ++k) out[at + k] = '?';
        break;
      }
      out[at + i] = parts[p][i];
    }
    at += widths[p];
  }
  return out;
}

bool Matches(const std::string& patternFields, const host::HostEntry& e) {
  static const std::string kEverything(11, '?');
  if (patternFields == kEverything) return true;  // *.*, the scan's pattern
  if (e.shortName == "." || e.shortName == "..") return false;
  std::string name = Fields(e.shortName);
  for (size_t i = 0; i < 11; ++i)
    if (patternFields[i] != '?' && patternFields[i] != name[i]) return false;
  return true;
}

// DOS returns hidden, system and directory entries only when the mask asks for them.
bool Wanted(uint8_t mask, uint8_t attr) { return (attr & 0x16 & ~mask) == 0; }

// The path a removed current directory had, as the system still names it ("/a/b (deleted)"):
// for a directory removed before the program first asked for its path. Empty where unknown.
std::string PathOfRemovedCurrentDirectory() {
  constexpr std::string_view kDeleted = " (deleted)";
  std::string link(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/cwd", link.data(), link.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < link.size()) {
      link.resize(static_cast<size_t>(n));
      break;
    }
    link.resize(link.size() * 2);
  }
  if (link.empty() || link[0] != '/' || !link.ends_with(kDeleted)) return {};
  link.resize(link.size() - kDeleted.size());
  return link;
}

// The current directory's host path. A directory removed while the program is in it has none:
// then the path it had is kept, or, when it was removed before the program knew it, asked for.
std::string HostCwd(Dos::Impl& impl) {
  std::string path = host::CurrentPath();
  if (!path.empty()) return impl.lastCwd = path;
  if (impl.lastCwd.empty() && errno == ENOENT) impl.lastCwd = PathOfRemovedCurrentDirectory();
  return impl.lastCwd.empty() ? std::string("/") : impl.lastCwd;
}

// Whether the current directory has been removed (or cannot be named any more).
bool CurrentDirectoryGone() {
  return host::CurrentPath().empty() && errno == ENOENT;
}

// ".." out of a removed directory: the nearest of its ancestors that still exists.
bool UpToAnExistingAncestor(const std::string& removed) {
  std::string path = removed;
  while (path.size() > 1) {
    const size_t slash = path.rfind('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    if (host::Chdir(path.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

void Dos::FindFirstEntry(std::string_view pattern, uint8_t mask) {
  Impl& impl = *impl_;
  host::DirectoryStamp now;
  bool fresh = impl.listing && !impl.listingStale && impl.searchEndedAt == host::callCount &&
               impl.clockMs() - impl.searchEndedAtMs < kListingReuseMs &&
               host::CurrentDirectoryStamp(now) && impl.listing->stamp == now;
  if (!fresh) ListCurrentDirectoryAgain(impl);
  impl.search = impl.listing;
  impl.searchNext = 0;
  impl.found = nullptr;
  impl.searchPattern = Fields(UpperDosName(StripFillBlanks(pattern)));
  impl.searchMask = mask;
  FindNextEntry();
}

void Dos::FindNextEntry() {
  Impl& impl = *impl_;
  if (!impl.search) {
    SearchError = kDosNoMoreFiles;
    return;
  }
  const host::HostDirectory& dir = *impl.search;
  for (;;) {
    size_t at = impl.searchNext++;
    const host::HostEntry* e = nullptr;
    if (at < 2) {
      if (dir.isRoot) continue;
      e = at == 0 ? &dir.dot : &dir.dotDot;
    } else if (at - 2 < dir.entries.size()) {
      e = &dir.entries[at - 2];
    } else {
      impl.search.reset();
      impl.found = nullptr;
      impl.searchEndedAt = host::callCount;
      impl.searchEndedAtMs = impl.clockMs();
      SearchError = kDosNoMoreFiles;
      return;
    }
    if (!Wanted(impl.searchMask, e->attr) || !Matches(impl.searchPattern, *e)) continue;
    impl.found = e;
    SearchResult.attr = e->attr;
    SearchResult.time = e->time;
    SearchResult.size = e->size;
    SearchResult.name = e->shortName;
    SearchError = 0;
    return;
  }
}

bool Dos::ListingUnreadable() const { return impl_->listing && impl_->listing->unreadable; }

std::string Dos::CurrentDirectory() { return impl_->titles.TitleOf(HostCwd(*impl_)); }

void Dos::ChangeDirectory(std::string_view s) {
  if (pending_) return;
  std::string name = UpperDosName(StripFillBlanks(s));
  if (name.size() == 2 && name[1] == ':') {
    if (name[0] != kOnlyDrive) DosAccess::Fail(*this, kDosInvalidDrive, name, 0);
    return;
  }
  if (name == ".") return;
  const host::HostDirectory& dir = DosAccess::Listing(*this);
  std::string hostName;
  if (name == "..") {
    if (dir.isRoot) return DosAccess::Fail(*this, kDosPathNotFound, name, 0);
    if (CurrentDirectoryGone() && !impl_->lastCwd.empty()) {
      if (!UpToAnExistingAncestor(impl_->lastCwd)) return DosAccess::Fail(*this, kDosPathNotFound, impl_->lastCwd, ENOENT);
      impl_->listingStale = true;
      return;
    }
    hostName = "..";
  } else {
    const host::HostEntry* e = dir.Find(name);
    if (!e || !(e->attr & 0x10)) return DosAccess::Fail(*this, kDosPathNotFound, name, 0);
    hostName = e->hostName;
  }
  if (host::Chdir(hostName.c_str()) != 0) {
    int err = errno;
    return DosAccess::Fail(*this, err == ENOENT ? kDosPathNotFound : DosCodeFromErrno(err), hostName, err);
  }
  impl_->listingStale = true;
  impl_->current.reset();  // files being written keep the directory they were made in
}

}  // namespace orbis
