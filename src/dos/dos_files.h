// The DOS file and directory services over POSIX. Errors are stored, not returned: every file
// operation and ChangeDirectory leaves a DOS code that FileIoError returns and clears; the
// searches report through SearchError alone.
//
// The program sees every host name as a DOS 8.3 short name in capitals (see short_names.h); a
// name handed in (blank-padded or not) is resolved back to its host file by short name, without
// regard to case, in the current directory only. Files are written to a temporary file in the same
// directory that replaces the named file only when closed complete, and takes over its owner and
// mode as far as it may (replacement_file.h). Transfers are buffered.
//
// Reads are buffered, but the first read after an open or a seek, when it asks for at least a
// sector (128 bytes), reads what it asks for and no more: whoever seeks to what it wants is not
// reading on in sequence. While an error is pending, further file operations do nothing, so the
// first code is the one reported; FileClose still gives the handle back, and a file being written then never replaces
// anything. Directory searches list the directory afresh; only a search that follows the end of
// another with no file or directory call in between, within a second, on an unchanged directory,
// shares its listing (the directory pass and the file pass of one scan). Names are resolved
// through the latest listing, checked against the directory's identity and change times before
// every open and listed again after the program's own creates and directory changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_errors.h"

namespace orbis {

// The one drive: the whole file system is drive C:, its root C:\ ; there are no diskette drives
// and no other drive letters.
constexpr char kOnlyDrive = 'C';

struct DiskFile {
  std::string name;        // as assigned, fill blanks and all
  bool open = false;
  int recordSize = 128;
  // --- host side, owned by Dos ---
  int fd = -1;
  bool writing = false;        // created: data goes to a replacement file until FileClose
  bool failed = false;         // a write failed: FileClose removes the temporary file
  std::string hostPath;        // the host file the name stands for (in the current directory)
  bool hostPathGiven = false;  // bound by FileAssignHostPath
  bool found = false;          // bound by FileAssignFound: hostPath is the listed entry's host file
  bool fresh = true;           // nothing read since the open or the last seek out of the buffer
  std::string tempPath;        // while writing: that file's temporary name; empty while it has none
  int dirFd = -1;              // while writing: the directory opened at the create, where it lands
  std::vector<uint8_t> buffer; // read-ahead or write-behind
  size_t bufferPos = 0, bufferLen = 0;
  size_t fillSize = 0;         // next read-ahead; grows while reading on in sequence
  bool bufferDirty = false;
  uint64_t filePos = 0;        // byte position of the next transfer
};

// DOS attribute bits of a search result.
constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrVolumeLabel = 0x08;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;

// What a directory search found (Dos::SearchResult).
struct SearchRecord {
  uint8_t attr = 0;     // 0x10 directory, 0x01 read-only, 0x02 hidden, 0x20 archive
  uint32_t time = 0;    // packed DOS date and time
  int32_t size = 0;     // bytes; larger files report the largest 32-bit value
  std::string name;     // 8.3 with the dot, capitals, no fill blanks
};

class Dos {
 public:
  Dos();
  ~Dos();

  void FileAssign(DiskFile& f, std::string_view name);
  // Binds a host path exactly as a user gave it on a command line (tools for scripts, never the
  // interactive program): not a DOS name, not bound to the current directory, and taken by
  // FileOpenRead and FileCreate only (a file created so is written through a temporary file in the
  // path's directory, as any other); the other operations refuse it with error 5.
  void FileAssignHostPath(DiskFile& f, std::string_view path);
  // Binds the entry the running search returned last (FindFirstEntry, FindNextEntry), by the
  // host file its listing names: FileOpenRead and FileOpen open that file without looking the
  // name up again (the listing is the one the search just read); everything else takes the name
  // as FileAssign does.
  void FileAssignFound(DiskFile& f);
  void FileOpen(DiskFile& f, int recordSize);      // existing file, read and write
  void FileOpenRead(DiskFile& f, int recordSize);  // existing file, read only
  void FileCreate(DiskFile& f, int recordSize);    // new or emptied, read and write
  void FileClose(DiskFile& f);
  // Closes a file being written without letting it replace anything: the temporary file goes.
  void FileAbandon(DiskFile& f);
  void FileWriteRecord(DiskFile& f, const void* buffer);
  void FileReadBlock(DiskFile& f, void* buffer, uint32_t records, uint32_t& got);
  void FileWriteBlock(DiskFile& f, const void* buffer, uint32_t records);
  void FileSeek(DiskFile& f, uint32_t record);
  // The packed DOS date and time of the open file's last change, as a search reports it (DOS's
  // get file date and time); 0 when it is not open. Stores no error.
  uint32_t FileTime(const DiskFile& f);
  int FileIoError();
  // Whether `name` in the current directory stands for the same host file as the open file `f`
  // (a link or another name included). Stores no error.
  bool SameHostFile(const DiskFile& f, std::string_view name);
  // The host file and the system's own text of the last error (for the run-time error report).
  const std::string& LastErrorHostFile() const { return lastErrorHost_; }
  const std::string& LastErrorSystemText() const { return lastErrorText_; }

  // The directory search: each call fills SearchResult and sets SearchError (0: found).
  void FindFirstEntry(std::string_view pattern, uint8_t mask);
  void FindNextEntry();
  SearchRecord SearchResult;
  int SearchError = kDosNoMoreFiles;
  // Whether the directory the latest search listed could not be read (search permission alone):
  // the search gave "." and ".." but none of what the directory holds.
  bool ListingUnreadable() const;

  std::string CurrentDirectory();            // C:\ then the short names joined by \ .
  void ChangeDirectory(std::string_view s);  // "..", a listed sub-directory, or "C:" (stays)

  // The system calls the file services have made so far, in all Dos objects (for benchmarks).
  static uint64_t HostCallCount();
  // The clock, in milliseconds, that times how long a search may share the listing of the one
  // that ended just before it: the system's monotonic clock unless another is given (a test's,
  // which it steps instead of sleeping).
  void SetClock(std::function<uint64_t()> nowMs);

  struct Impl;  // the host side, inside the DOS services (host_dos.h)

 private:
  Impl* impl_;
  int pending_ = 0;
  std::string lastErrorHost_, lastErrorText_;
  friend struct DosAccess;
};

}  // namespace orbis
