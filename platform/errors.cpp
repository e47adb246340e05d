// Host failures as DOS reports them: errno to DOS extended error numbers, and
// the device-level faults that go through the critical-error handler.
#include <cerrno>

#include "platform/internal.h"

namespace platform {

uint16_t dos_error() { return state().dos_error; }

int device_error_from_errno(int host_errno) {
  switch (host_errno) {
    case EROFS: return 0;    // write-protected
    case EIO: return 12;     // general failure
    case ENOSPC: return 10;  // write fault
#ifdef EDQUOT
    case EDQUOT: return 10;
#endif
    default: return -1;
  }
}

uint16_t dos_error_from_errno(int host_errno) {
  if (device_error_from_errno(host_errno) >= 0) return 83;
  switch (host_errno) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case ELOOP: return 3;
    case EMFILE: return 4;
    case ENFILE: return 4;
    case EACCES: return 5;
    case EPERM: return 5;
    case EISDIR: return 5;
    case ENOTEMPTY: return 5;
    case EBUSY: return 16;
    case EXDEV: return 17;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EEXIST: return 80;
    case EINVAL: return 87;
    default: return 31;  // general failure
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
    s.dos_error = 83;
  } else {
    // DOS's own extended errors for the device codes (19 write-protect ...).
    s.dos_error = static_cast<uint16_t>(19 + device_code);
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
