// Host failures as DOS reports them: errno to DOS extended error numbers, and
// the device-level faults that go through the critical-error handler.
#include <cerrno>

#include "platform/internal.h"

namespace platform {

uint16_t dos_error() { return state().dos_error; }

int device_error_from_errno(int host_errno) {
  switch (host_errno) {
    case EROFS: return kDeviceWriteProtected;
    case EIO: return kDeviceGeneralFailure;
    case ENOSPC: return kDeviceWriteFault;
#ifdef EDQUOT
    case EDQUOT: return kDeviceWriteFault;
#endif
    default: return -1;
  }
}

uint16_t dos_error_from_errno(int host_errno) {
  if (device_error_from_errno(host_errno) >= 0) return kDosFailedOnCriticalError;
  switch (host_errno) {
    case 0: return kDosNoError;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case ENAMETOOLONG: return kDosPathNotFound;
    case ELOOP: return kDosPathNotFound;
    case EMFILE: return kDosTooManyOpenFiles;
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES: return kDosAccessDenied;
    case EPERM: return kDosAccessDenied;
    case EISDIR: return kDosAccessDenied;
    case ENOTEMPTY: return kDosAccessDenied;
    case EBUSY: return kDosRemoveCurrentDirectory;
    case EXDEV: return kDosNotSameDevice;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosOutOfMemory;
    case EEXIST: return kDosFileExists;
    case EINVAL: return kDosInvalidParameter;
    default: return kDosGeneralFailure;
  }
}

void set_critical_handler(CriticalHandler handler) { state().critical = handler; }
CriticalHandler critical_handler() { return state().critical; }

void device_fault(uint8_t device_code, int drive, bool writing) {
  PlatformState& s = state();
  if (s.critical) {
    // High byte: bit 0 set for a write; low byte: the drive (0 = A:).
    uint16_t word = static_cast<uint16_t>((writing ? 0x0100 : 0) | (drive & 0xFF));
    s.critical(device_code, word);
    s.dos_error = kDosFailedOnCriticalError;
  } else {
    // DOS's own extended errors for the device codes, from write-protect on.
    s.dos_error = static_cast<uint16_t>(kDosWriteProtected + device_code);
  }
}

void fail_with_errno(int host_errno, int drive, bool writing) {
  int device = device_error_from_errno(host_errno);
  if (device >= 0) {
    device_fault(static_cast<uint8_t>(device), drive, writing);
    return;
  }
  state().dos_error = dos_error_from_errno(host_errno);
}

}  // namespace platform
