// DOS error codes as the file services store them, and the run-time error codes of the program.
#pragma once

namespace orbis {

enum DosErrorCode : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,  // also: a name DOS would not accept
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidDrive = 15,
  kDosNoMoreFiles = 18,
  kDosNoTemporaryName = 80,  // every fresh temporary file name tried was taken (DOS: the file exists)
  kDosReadPastEnd = 100,
  kDosWriteFailed = 101,
  kDosFileNotAssigned = 102,
  kDosFileNotOpen = 103,
  kDosWriteProtected = 150,
  kDosDriveNotReady = 152,
  kDosDeviceFailure = 162,
  kDosHeapOverflow = 203,
};

// The DOS code the file services store for a system error (errno); `fallback` for errors that
// have no closer code.
int DosCodeFromErrno(int err, int fallback = kDosDeviceFailure);

}  // namespace orbis
