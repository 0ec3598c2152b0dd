/*
 * Turns error numbers into fixed phrases through two independent switches, one for DOS codes and
 * one for errno values; the phrases are string literals, so the views returned stay valid for the
 * whole run.
 */
#include "dos/dos_error_text.h"

#include <cerrno>

#include "dos/dos_errors.h"

namespace orbis {

std::string_view DosErrorWords(int code) {
  switch (code) {
    case kDosOk: return "no error";
    case kDosFileNotFound: return "no such file";
    case kDosPathNotFound: return "invalid file name or path";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return "permission denied";
    case kDosInvalidDrive: return "invalid drive";
    case kDosNoMoreFiles: return "no more files";
    case kDosNoTemporaryName: return "no free temporary file name";
    case kDosReadPastEnd: return "read past the end of the file";
    case kDosWriteFailed: return "disk full";
    case kDosFileNotAssigned: return "file not assigned";
    case kDosFileNotOpen: return "file not open";
    case kDosWriteProtected: return "read-only file system";
    case kDosDriveNotReady: return "drive not ready";
    case kDosDeviceFailure: return "device failure";
    case kDosHeapOverflow: return "out of memory";
  }
  return "unknown error";
}

std::string_view SystemErrorWords(int err) {
  switch (err) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "not a directory";
    case EACCES: case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    // A used-up quota reads as a full disk, since either way there is no room left for the data.
    case ENOSPC: case EDQUOT: return "disk full";
    case EFBIG: return "file too large";
    case EISDIR: return "is a directory";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "name too long";
  }
  // Empty rather than a phrase, so that a caller can test for it; its data() is null and must not
  // be used as a C string.
  return {};
}

}  // namespace orbis
