/*
 * Clears a directory of the temporary files killed runs left there, considering each directory
 * once per `swept` list and reading a large one only by chance.
 */
#include "dos/stale_temporaries.h"

#include "dos/host_calls.h"
#include "dos/temporary_files.h"

namespace orbis {

bool TimeToSweep(off_t directoryBytes, bool writtenUnderNames) {
  if (writtenUnderNames || directoryBytes <= kQuickDirectoryBytes) return true;
  // A directory of four times kQuickDirectoryBytes is swept about one time in four.
  return RandomBits() % static_cast<uint64_t>(directoryBytes) < static_cast<uint64_t>(kQuickDirectoryBytes);
}

int RemoveStaleTemporaryFiles(int dirFd) {
  alignas(8) char buffer[16 * 1024];
  int removed = 0;
  for (;;) {
    ssize_t n = host::GetDents(dirFd, buffer, sizeof buffer);
    if (n <= 0) return removed;
    for (ssize_t at = 0; at < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + at);
      // Steps on before the checks, as a `continue` would otherwise meet the same entry forever.
      at += d->d_reclen;
      if (d->d_name[0] != '.' || !IsStaleTemporaryFileName(d->d_name)) continue;
      struct stat st;
      if (host::StatAt(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          st.st_nlink != 1 || st.st_uid != ::geteuid())
        continue;
      if (host::UnlinkAt(dirFd, d->d_name, 0) == 0) ++removed;
    }
  }
}

void SweepOnce(std::vector<std::pair<dev_t, ino_t>>& swept, int dirFd, bool writtenUnderNames) {
  struct stat st;
  if (host::Fstat(dirFd, &st) != 0) return;
  for (const auto& [dev, ino] : swept)
    if (dev == st.st_dev && ino == st.st_ino) return;
  // Noted before the draw, so a directory passed over by chance is not drawn for again.
  swept.emplace_back(st.st_dev, st.st_ino);
  if (TimeToSweep(st.st_size, writtenUnderNames)) RemoveStaleTemporaryFiles(dirFd);
}

}  // namespace orbis
