// The DOS file services: files of fixed-size records over host files, buffered, with writes that
// replace their target only when complete. The searches and directories are in host_dos_search.
#include "dos/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "dos/dos_error_text.h"
#include "dos/exit_chain.h"
#include "dos/host_calls.h"
#include "dos/host_cp437.h"
#include "dos/host_dos.h"
#include "dos/replacement_file.h"
#include "dos/short_names.h"

namespace orbis {
namespace {

constexpr size_t kBufferSize = 64 * 1024;  // write-behind, and the largest read-ahead
constexpr size_t kFirstFill = 4 * 1024;    // read-ahead after an open or a seek
constexpr size_t kSectorRead = 128;        // the least read exactly when it comes first

void RemoveTemporaries(void* context) {
  auto* impl = static_cast<Dos::Impl*>(context);
  for (Dos::Impl::Temporary& t : impl->temporaries) DiscardReplacementFile(t.dir->fd, t.file);
  impl->temporaries.clear();
  impl->current.reset();
}

// The file being written through the descriptor `fd`, or none.
Dos::Impl::Temporary* TemporaryOf(Dos::Impl& impl, int fd) {
  for (Dos::Impl::Temporary& t : impl.temporaries)
    if (t.file.fd == fd) return &t;
  return nullptr;
}

// Forgets a file no longer being written (and gives back its directory, when no one else uses it).
void EndTemporary(Dos::Impl& impl, Dos::Impl::Temporary* t) {
  impl.temporaries.erase(impl.temporaries.begin() + (t - impl.temporaries.data()));
}

// The current directory opened for a create, `identity` the listing's stamp of it: the one open
// already while that is the directory it names, else opened now. Null (errno set) when it cannot be.
std::shared_ptr<Dos::Impl::Directory> CurrentDirectoryToWrite(Dos::Impl& impl, const host::DirectoryStamp& identity) {
  if (impl.current && identity.ino != 0 && impl.currentDev == identity.dev && impl.currentIno == identity.ino)
    return impl.current;
  impl.current.reset();
  int fd = host::OpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return nullptr;
  auto dir = std::make_shared<Dos::Impl::Directory>(fd);
  if (identity.ino != 0) {
    impl.current = dir;
    impl.currentDev = identity.dev;
    impl.currentIno = identity.ino;
  }
  return dir;
}

constexpr size_t kMostVanished = 64;  // as many files as can be marked at once

// Notes the entries of `before` that `now` (a later listing of the same directory) lacks.
void NoteVanished(Dos::Impl& impl, const host::HostDirectory& before, const host::HostDirectory& now) {
  auto later = now.entries.begin();
  for (const host::HostEntry& e : before.entries) {
    while (later != now.entries.end() && later->shortName < e.shortName.View()) ++later;
    if (later != now.entries.end() && later->shortName == e.shortName.View() && later->hostName == e.hostName.View()) continue;
    std::erase_if(impl.vanished, [&](const Dos::Impl::Vanished& v) { return v.shortName == e.shortName.View(); });
    if (impl.vanished.size() == kMostVanished) impl.vanished.erase(impl.vanished.begin());
    impl.vanished.push_back({e.shortName, std::string(e.hostName.View())});
  }
}

void ResetBuffer(DiskFile& f) {
  f.bufferPos = f.bufferLen = 0;
  f.bufferDirty = false;
  f.fillSize = kFirstFill;
  f.fresh = true;
}

void Opened(DiskFile& f, int fd, int recordSize) {
  f.fd = fd;
  f.open = true;
  f.failed = false;
  f.recordSize = recordSize > 0 ? recordSize : 1;
  f.filePos = 0;
  ResetBuffer(f);
}

void Closed(DiskFile& f) {
  f.open = f.writing = f.failed = false;
  f.fd = f.dirFd = -1;
  f.tempPath.clear();
  ResetBuffer(f);
  std::vector<uint8_t>().swap(f.buffer);
}

}  // namespace

Dos::Impl::Directory::~Directory() { host::Close(fd); }

void ListCurrentDirectoryAgain(Dos::Impl& impl) {
  std::shared_ptr<host::HostDirectory> now = host::ListCurrentDirectory();
  const host::HostDirectory* before = impl.listing.get();
  if (before && before->stamp.ino != 0 && before->stamp.dev == now->stamp.dev && before->stamp.ino == now->stamp.ino)
    NoteVanished(impl, *before, *now);
  else
    impl.vanished.clear();
  impl.listing = std::move(now);
  impl.listingStale = false;
}

int DosCodeFromErrno(int err, int fallback) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EINVAL: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case EEXIST: case EBUSY: case ENOTEMPTY:
      return kDosAccessDenied;
    case EROFS: return kDosWriteProtected;
    case ENOSPC: case EDQUOT: case EFBIG: return kDosWriteFailed;
    default: return fallback;
  }
}

void DosAccess::Fail(Dos& dos, int code, const std::string& hostFile, int err) {
  if (dos.pending_ != 0) return;
  dos.pending_ = code;
  std::string where = hostFile;
  if (!hostFile.empty() && hostFile[0] != '/') {
    const std::string cwd = host::CurrentPath();
    if (!cwd.empty()) where = cwd + (cwd.size() > 1 ? "/" : "") + hostFile;
  }
  dos.lastErrorHost_ = where;
  dos.lastErrorText_ = err != 0 ? std::string(std::strerror(err)) : std::string(DosErrorWords(code));
}

const host::HostDirectory& DosAccess::Listing(Dos& dos) {
  Dos::Impl& impl = *dos.impl_;
  host::DirectoryStamp now;
  bool known = host::CurrentDirectoryStamp(now);
  if (!impl.listing || impl.listingStale || !known || !(impl.listing->stamp == now)) ListCurrentDirectoryAgain(impl);
  return *impl.listing;
}

void DosAccess::NoteOwnChange(Dos& dos, Change change, const std::string& hostName,
                              const std::string& shortName) {
  Dos::Impl& impl = *dos.impl_;
  if (!impl.listing || impl.listingStale) return;
  // A running search keeps the listing it started with.
  if (impl.listing.use_count() > 1) impl.listing = std::make_shared<host::HostDirectory>(*impl.listing);
  host::HostDirectory& dir = *impl.listing;
  auto at = std::lower_bound(dir.entries.begin(), dir.entries.end(), shortName,
                             [](const host::HostEntry& e, const std::string& n) { return e.shortName.View() < n; });
  bool listed = at != dir.entries.end() && at->shortName == shortName;
  if (listed && at->hostName != hostName) {  // not the file the name stood for: list again
    impl.listingStale = true;
    return;
  }
  if (change == Change::kWritten) {
    struct stat st;
    if (host::StatAt(AT_FDCWD, hostName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      impl.listingStale = true;
      return;
    }
    // A file the program has just written is a plain file the user may write.
    host::HostEntry entry;
    entry.hostName.text = listed ? at->hostName.text : dir.names->Add(hostName);
    entry.shortName = ShortName::Of(shortName);
    entry.attr = listed ? at->attr : 0x20;
    entry.time = host::PackedDosTime(st.st_mtim.tv_sec);
    entry.size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    if (listed) {
      *at = entry;
    } else {
      dir.entries.insert(at, entry);
    }
  }
  if (!host::CurrentDirectoryStamp(dir.stamp)) impl.listingStale = true;
}

uint64_t Dos::HostCallCount() { return host::callCount; }

void Dos::SetClock(std::function<uint64_t()> nowMs) { impl_->clockMs = std::move(nowMs); }

Dos::Dos() : impl_(new Impl) { RegisterExitProcedure(RemoveTemporaries, impl_); }

Dos::~Dos() {
  UnregisterExitProcedure(RemoveTemporaries, impl_);
  RemoveTemporaries(impl_);
  delete impl_;
}

int Dos::FileIoError() {
  int code = pending_;
  pending_ = 0;
  return code;
}

void Dos::FileAssign(DiskFile& f, std::string_view name) {
  f.name.assign(name);
  f.hostPath.clear();
  f.hostPathGiven = false;
  f.found = false;
}

void Dos::FileAssignHostPath(DiskFile& f, std::string_view path) {
  f.name.assign(path);
  f.hostPath.assign(path);
  f.hostPathGiven = true;
  f.found = false;
}

void Dos::FileAssignFound(DiskFile& f) {
  FileAssign(f, SearchResult.name);
  const host::HostEntry* e = impl_->found;
  if (e == nullptr || (e->attr & AttrDirectory)) return;  // looked up by its name, as any other
  f.hostPath.assign(e->hostName.View());
  f.found = true;
}

namespace {

struct Resolved {
  int code = 0;                          // 0, or the DOS code of a name that cannot be used
  const host::HostEntry* entry = nullptr;  // the listed entry the name stands for
  std::string hostName;                  // the entry's host name, or the name to create
  std::string vanished;                  // no entry: the host name of one of that name now gone
};

// The name of `f` in the current directory: a listed entry, or a valid new name.
Resolved Resolve(Dos& dos, const DiskFile& f) {
  Resolved r;
  if (f.hostPathGiven) {  // only FileOpenRead takes a host path
    r.code = kDosAccessDenied;
    r.hostName = f.hostPath;
    return r;
  }
  std::string name = UpperDosName(StripFillBlanks(f.name));
  r.entry = DosAccess::Listing(dos).Find(name);
  if (r.entry) {
    r.hostName = r.entry->hostName;
  } else if (IsValidDosName(name)) {
    r.hostName = host::Cp437ToUtf8(name);
    for (const Dos::Impl::Vanished& v : DosAccess::ImplOf(dos).vanished)
      if (v.shortName == name) r.vanished = v.hostName;
  } else {
    r.code = kDosPathNotFound;
  }
  return r;
}

}  // namespace

uint32_t Dos::FileTime(const DiskFile& f) {
  struct stat st;
  if (!f.open || ::fstat(f.fd, &st) != 0) return 0;
  return host::PackedDosTime(st.st_mtim.tv_sec);
}

bool Dos::SameHostFile(const DiskFile& f, std::string_view name) {
  if (!f.open || pending_) return false;
  DiskFile named;
  named.name.assign(name);
  Resolved r = Resolve(*this, named);
  if (r.code || !r.entry) return false;
  struct stat a, b;
  if (::fstat(f.fd, &a) != 0 || host::StatAt(AT_FDCWD, r.hostName.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

// Opens the existing file `f` names (a listed entry, or a host path given for reading) with the
// open flags; false (with the code stored) when it cannot be had.
bool OpenExisting(Dos& dos, DiskFile& f, int recordSize, int flags) {
  std::string hostName = f.hostPath;
  if (f.found) {
    // The entry the search just listed: its host file, opened as it is.
  } else if (f.hostPathGiven) {
    struct stat st;
    if (host::StatAt(AT_FDCWD, hostName.c_str(), &st) != 0)
      return DosAccess::Fail(dos, DosCodeFromErrno(errno), hostName, errno), false;
    if (!S_ISREG(st.st_mode)) return DosAccess::Fail(dos, kDosAccessDenied, hostName, EISDIR), false;
  } else {
    Resolved r = Resolve(dos, f);
    if (r.code || !r.entry)
      return DosAccess::Fail(dos, r.code ? r.code : kDosFileNotFound, r.vanished.empty() ? r.hostName : r.vanished, 0), false;
    if (r.entry->attr & 0x10) return DosAccess::Fail(dos, kDosAccessDenied, r.hostName, EISDIR), false;
    hostName = r.hostName;
  }
  int fd = host::OpenAt(AT_FDCWD, hostName.c_str(), flags | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return DosAccess::Fail(dos, DosCodeFromErrno(errno), hostName, errno), false;
  Opened(f, fd, recordSize);
  f.writing = false;
  f.hostPath = hostName;
  return true;
}

}  // namespace

void Dos::FileOpen(DiskFile& f, int recordSize) {
  if (pending_) return;
  if (f.open) FileClose(f);
  if (f.hostPathGiven) return DosAccess::Fail(*this, kDosAccessDenied, f.hostPath, EACCES);  // read only
  if (OpenExisting(*this, f, recordSize, O_RDWR)) impl_->listingStale = true;  // its size may change
}

void Dos::FileOpenRead(DiskFile& f, int recordSize) {
  if (pending_) return;
  if (f.open) FileClose(f);
  OpenExisting(*this, f, recordSize, O_RDONLY);
}

void Dos::FileCreate(DiskFile& f, int recordSize) {
  if (pending_) return;
  if (f.open) FileClose(f);
  if (f.hostPathGiven) return DosAccess::CreateAtHostPath(*this, f, recordSize);  // dos_host_paths.cpp
  Resolved r = Resolve(*this, f);
  if (r.code) return DosAccess::Fail(*this, r.code, StripFillBlanks(f.name), 0);
  if (r.entry && (r.entry->attr & 0x10)) return DosAccess::Fail(*this, kDosAccessDenied, r.hostName, EISDIR);
  // A read-only file stays, also when the name is a link to it.
  if (r.entry && (r.entry->attr & 0x01)) return DosAccess::Fail(*this, kDosAccessDenied, r.hostName, EACCES);
  // The directory is opened once; what is in the way is looked at in it, by the name alone. A
  // file the user may not write, or anything but a file or a link, stays.
  std::shared_ptr<Dos::Impl::Directory> dir = CurrentDirectoryToWrite(*impl_, impl_->listing->stamp);
  if (!dir) return DosAccess::Fail(*this, DosCodeFromErrno(errno), r.hostName, errno);
  const TargetLook look = LookAtTarget(dir->fd, r.hostName.c_str());
  if (look.err != 0) return DosAccess::Fail(*this, DosCodeFromErrno(look.err), r.hostName, look.err);
  DosAccess::StartTemporary(*this, f, recordSize, dir, r.hostName, r.hostName, look.replaced);
}

void DosAccess::StartTemporary(Dos& dos, DiskFile& f, int recordSize, const std::shared_ptr<Dos::Impl::Directory>& dir,
                               const std::string& target, const std::string& shown, const ReplacedFile& replaced) {
  Dos::Impl& impl = *dos.impl_;
  ReplacementFile file;
  if (int err = OpenReplacementFile(dir->fd, replaced, file, dir->swept, impl.swept)) {
    if (err == EEXIST) return DosAccess::Fail(dos, kDosNoTemporaryName, shown, 0);
    return DosAccess::Fail(dos, DosCodeFromErrno(err), shown, err);
  }
  impl.temporaries.push_back({file, dir, target});
  if (!file.name.empty()) DosAccess::NoteOwnChange(dos, DosAccess::Change::kNothingVisible);  // a name came: a new stamp
  Opened(f, file.fd, recordSize);
  f.writing = true;
  f.dirFd = dir->fd;
  f.hostPath = shown;
  f.tempPath = file.name;
}

namespace {

// Writes n bytes of `data` at byte `at` of the file; false (with the code stored) when the file
// system refuses.
bool WriteAt(Dos& dos, DiskFile& f, const uint8_t* data, size_t n, uint64_t at) {
  const int err = host::PwriteAll(f.fd, data, n, static_cast<off_t>(at));
  if (err == 0) return true;
  f.failed = true;
  DosAccess::Fail(dos, DosCodeFromErrno(err, kDosWriteFailed), f.hostPath, err);
  return false;
}

// Writes the write-behind buffer out; false (with the code stored) when the file system refuses.
bool Flush(Dos& dos, DiskFile& f) {
  if (!f.bufferDirty) return true;
  if (!WriteAt(dos, f, f.buffer.data(), f.bufferLen, f.filePos - f.bufferLen)) return false;
  f.bufferPos = f.bufferLen = 0;
  f.bufferDirty = false;
  return true;
}

// Reads up to n bytes at the position; the count read, or -1 with the code stored.
long long ReadBytes(Dos& dos, DiskFile& f, uint8_t* out, size_t n) {
  if (!Flush(dos, f)) return -1;
  size_t done = 0;
  while (done < n) {
    if (f.bufferPos < f.bufferLen) {
      size_t c = std::min(f.bufferLen - f.bufferPos, n - done);
      std::memcpy(out + done, f.buffer.data() + f.bufferPos, c);
      f.bufferPos += c;
      f.filePos += c;
      done += c;
      continue;
    }
    // A block as large as the buffer, or a sector or more asked for first after an open or a
    // seek, is read straight into place, exactly.
    bool direct = n - done >= kBufferSize || (f.fresh && n - done >= kSectorRead);
    f.fresh = false;
    size_t want = direct ? n - done : f.fillSize;
    if (!direct && f.buffer.size() < want) f.buffer.resize(want);
    uint8_t* into = direct ? out + done : f.buffer.data();
    ssize_t got = host::Pread(f.fd, into, want, static_cast<off_t>(f.filePos));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      f.failed = true;
      DosAccess::Fail(dos, DosCodeFromErrno(errno), f.hostPath, errno);
      return -1;
    }
    if (got == 0) break;
    if (direct) {
      f.filePos += static_cast<size_t>(got);
      done += static_cast<size_t>(got);
      f.bufferPos = f.bufferLen = 0;
      if (static_cast<size_t>(got) < want) break;  // a regular file gives less only at its end
    } else {
      f.bufferPos = 0;
      f.bufferLen = static_cast<size_t>(got);
      f.fillSize = std::min(f.fillSize * 2, kBufferSize);
    }
  }
  return static_cast<long long>(done);
}

// Writes n bytes at the position straight from `in`; false (with the code stored) on a failure.
bool WriteDirect(Dos& dos, DiskFile& f, const uint8_t* in, size_t n) {
  if (!WriteAt(dos, f, in, n, f.filePos)) return false;
  f.filePos += n;
  return true;
}

bool WriteBytes(Dos& dos, DiskFile& f, const uint8_t* in, size_t n) {
  if (!f.bufferDirty) {  // read-ahead is dropped; the position stays
    f.bufferPos = f.bufferLen = 0;
  }
  // A block at least as large as the buffer goes out with one write of its own.
  if (n >= kBufferSize) return Flush(dos, f) && WriteDirect(dos, f, in, n);
  if (f.buffer.size() < kBufferSize) f.buffer.resize(kBufferSize);
  size_t done = 0;
  while (done < n) {
    if (f.bufferLen == kBufferSize && !Flush(dos, f)) return false;
    size_t c = std::min(kBufferSize - f.bufferLen, n - done);
    std::memcpy(f.buffer.data() + f.bufferLen, in + done, c);
    f.bufferLen += c;
    f.bufferPos = f.bufferLen;
    f.bufferDirty = true;
    f.filePos += c;
    done += c;
  }
  return true;
}

void SeekTo(Dos& dos, DiskFile& f, uint64_t pos) {
  if (f.bufferDirty) {
    if (pos == f.filePos || !Flush(dos, f)) return;
  } else {
    uint64_t start = f.filePos - f.bufferPos;
    if (pos >= start && pos <= start + f.bufferLen) {
      f.bufferPos = static_cast<size_t>(pos - start);
      f.filePos = pos;
      return;
    }
    ResetBuffer(f);
  }
  f.filePos = pos;
}

}  // namespace

void Dos::FileClose(DiskFile& f) {
  if (!f.open) {
    if (!pending_) DosAccess::Fail(*this, kDosFileNotOpen, f.name, 0);
    return;
  }
  if (!f.writing) {
    if (!pending_) Flush(*this, f);
    host::Close(f.fd);
    return Closed(f);
  }
  bool complete = !pending_ && !f.failed && Flush(*this, f);
  Dos::Impl::Temporary* t = TemporaryOf(*impl_, f.fd);
  if (t == nullptr) {  // thrown away already, descriptors and all, by an end of the program
    if (complete) DosAccess::Fail(*this, kDosFileNotOpen, f.hostPath, 0);
    return Closed(f);
  }
  if (int err = complete ? FinishReplacementFile(t->file) : 0) {
    DosAccess::Fail(*this, DosCodeFromErrno(err, kDosWriteFailed), f.hostPath, err);
    complete = false;
  }
  if (int err = complete ? PutReplacementFileInPlace(t->dir->fd, t->file, t->target) : 0) {
    if (err == EEXIST) DosAccess::Fail(*this, kDosNoTemporaryName, f.hostPath, 0);
    else DosAccess::Fail(*this, DosCodeFromErrno(err), f.hostPath, err);
    complete = false;
  }
  if (!complete) DiscardReplacementFile(t->dir->fd, t->file);
  EndTemporary(*impl_, t);
  if (f.hostPathGiven) {  // written by a path, perhaps into another directory: list again when asked
    impl_->listingStale = true;
  } else if (complete) {
    DosAccess::NoteOwnChange(*this, DosAccess::Change::kWritten, f.hostPath, UpperDosName(StripFillBlanks(f.name)));
  } else {
    DosAccess::NoteOwnChange(*this, DosAccess::Change::kNothingVisible);
  }
  Closed(f);
}

void Dos::FileAbandon(DiskFile& f) {
  if (!f.open) return;
  if (!f.writing) {
    host::Close(f.fd);
  } else if (Dos::Impl::Temporary* t = TemporaryOf(*impl_, f.fd)) {  // else thrown away already
    DiscardReplacementFile(t->dir->fd, t->file);
    EndTemporary(*impl_, t);
    DosAccess::NoteOwnChange(*this, DosAccess::Change::kNothingVisible);
  }
  Closed(f);
}

void Dos::FileWriteRecord(DiskFile& f, const void* buffer) {
  if (pending_) return;
  if (!f.open) return DosAccess::Fail(*this, kDosFileNotOpen, f.name, 0);
  WriteBytes(*this, f, static_cast<const uint8_t*>(buffer), static_cast<size_t>(f.recordSize));
}

void Dos::FileReadBlock(DiskFile& f, void* buffer, uint32_t records, uint32_t& got) {
  got = 0;
  if (pending_) return;
  if (!f.open) return DosAccess::Fail(*this, kDosFileNotOpen, f.name, 0);
  size_t size = static_cast<size_t>(f.recordSize);
  long long n = ReadBytes(*this, f, static_cast<uint8_t*>(buffer), size * records);
  if (n < 0) return;
  got = static_cast<uint32_t>(static_cast<size_t>(n) / size);
  size_t partial = static_cast<size_t>(n) % size;
  if (partial) SeekTo(*this, f, f.filePos - partial);  // a broken last record is not taken
}

void Dos::FileWriteBlock(DiskFile& f, const void* buffer, uint32_t records) {
  if (pending_) return;
  if (!f.open) return DosAccess::Fail(*this, kDosFileNotOpen, f.name, 0);
  WriteBytes(*this, f, static_cast<const uint8_t*>(buffer), static_cast<size_t>(f.recordSize) * records);
}

void Dos::FileSeek(DiskFile& f, uint32_t record) {
  if (pending_) return;
  if (!f.open) return DosAccess::Fail(*this, kDosFileNotOpen, f.name, 0);
  SeekTo(*this, f, static_cast<uint64_t>(record) * static_cast<uint64_t>(f.recordSize));
}

}  // namespace orbis
