// Reporting of DOS and critical errors around file operations: the two
// message tables, the critical-error handler, the reporting wrappers of the
// file calls, and the directory tests and creation with ZEPTEST.$$$.
#include "devices/errors.h"

#include <cstdio>
#include <string>

#include "ui/windows.h"

namespace devices {

// Wraps file operations so that a failure ends in a message box and a return value the caller can
// test. While a wrapper runs, the critical-error handler is installed; a device fault lands in the
// shared record, and the failed call then comes back with DOS error 83. report_failure reads that
// number and picks the box: 83 takes its text from the device table through the record, other
// errors from the DOS table. The directory tests and creation share one probe that tries to create
// a scratch file. Installs and removals must stay paired on each way out of a function.
const char* const device_error_messages[13] = {
    "Attempt to Write on Protected Diskette",
    "Unknown Unit",
    "Drive Not Ready",
    "Unknown Command",
    "Data Error",
    "Bad Request Structure Length",
    "Seek Error",
    "Unknown Media Type",
    "Disk Sector Not Found",
    "Printer Out of Paper",
    "Write Fault",
    "Read Fault",
    "General Failure",
};

// The DOS error number is the index, so the order is fixed and gaps are filled with numbered texts
// such as "Error 37"; dropping one would shift each message after it. Entries 19 to 31 cover the
// same faults as device codes 0 to 12, 19 higher: device code 2 and DOS error 21 both mean a drive
// that is not ready.
const char* const dos_error_messages[89] = {
    "Unknown error code",                   // 0
    "Invalid Function Number",              // 1
    "File Not Found",                       // 2
    "Directory Path Not Found",             // 3
    "Too Many Files Opened",                // 4
    "Drive Error",                          // 5
    "Invalid File Handle",                  // 6
    "Memory Control Blocks Destroyed",      // 7
    "Insufficient Memory",                  // 8
    "Invalid Memory Block Address",         // 9
    "Invalid Environment",                  // 10
    "Invalid Format",                       // 11
    "Invalid Access Code",                  // 12
    "Invalid Data",                         // 13
    "Error 14",                             // 14
    "Invalid Disk Drive Code",              // 15
    "Can't Remove Current Directory",       // 16
    "Not Same Device",                      // 17
    "No More Files",                        // 18
    "Can't Write on Protected Device",      // 19
    "Unknown Unit",                         // 20
    "Drive Not Ready!",                     // 21
    "Unknown Command",                      // 22
    "Data Error",                           // 23
    "Bad Request Structure Length",         // 24
    "Seek Error",                           // 25
    "Unknown Media Type",                   // 26
    "Disk Sector Not Found",                // 27
    "Printer Paper Alarm",                  // 28
    "Write Fault",                          // 29
    "Read Fault",                           // 30
    "General Failure",                      // 31
    "Sharing Violation",                    // 32
    "Lock Violation",                       // 33
    "Invalid Disk Change",                  // 34
    "FCB Unavailable",                      // 35
    "Sharing Buffer Overflow",              // 36
    "Error 37",                             // 37
    "Error 38",                             // 38
    "Error 39",                             // 39
    "Error 40",                             // 40
    "Error 41",                             // 41
    "Error 42",                             // 42
    "Error 43",                             // 43
    "Error 44",                             // 44
    "Error 45",                             // 45
    "Error 46",                             // 46
    "Error 47",                             // 47
    "Error 48",                             // 48
    "Error 49",                             // 49
    "Network Request Not Supported",        // 50
    "Remote Computer Not Listening",        // 51
    "Duplicate Name on Network",            // 52
    "Network Name not Found",               // 53
    "Network Busy",                         // 54
    "Network Device no Longer Exists",      // 55
    "Net BIOS Command Limit Exceeded",      // 56
    "Network Adaptor Hardware Error",       // 57
    "Incorrect Response from Network",      // 58
    "Unexpected Network Error",             // 59
    "Incompatible Remote Adaptor",          // 60
    "Print Queue Full",                     // 61
    "Not Enough Space for Print File",      // 62
    "Print File was Deleted",               // 63
    "Network Name was Deleted",             // 64
    "Access Denied",                        // 65
    "Incorrect Network Device Type",        // 66
    "Network Name not Found",               // 67
    "Network Name Limit Exceeded",          // 68
    "Net BIOS Session Limit Exceeded",      // 69
    "Temporarily Paused",                   // 70
    "Network Request not Accepted",         // 71
    "Print or Disk Redirection is Paused",  // 72
    "Error 73",                             // 73
    "Error 74",                             // 74
    "Error 75",                             // 75
    "Error 76",                             // 76
    "Error 77",                             // 77
    "Error 78",                             // 78
    "Error 79",                             // 79
    "File Exists",                          // 80
    "Error 81",                             // 81
    "Cannot Make Directory Entry",          // 82
    "Fail on INT 24",                       // 83
    "Too Many Redirections",                // 84
    "Duplicate Redirection",                // 85
    "Invalid Password",                     // 86
    "Invalid Parameter",                    // 87
    "Network Device Fault",                 // 88
};

namespace {

constexpr uint16_t FAIL_ON_INT24 = platform::kDosFailedOnCriticalError;
constexpr uint16_t FILE_EXISTS = platform::kDosFileExists;
constexpr const char* SCRATCH_NAME = "ZEPTEST.$$$";
constexpr size_t WORK_BUFFER = 72;

struct HandlerState {
  int installs = 0;  // counted, so an inner pair never ends an outer stretch
  // The handler that stood before the outermost install, put back when the count returns to 0.
  platform::CriticalHandler previous = nullptr;
};
HandlerState& handler_state() {
  static HandlerState state;
  return state;
}

// Entered from inside the failing file call: it only records the fault; the
// platform then fails the call with DOS error 83 and the reporting operation
// shows the box.
void critical_error_handler(uint8_t device_code, uint16_t drive_and_flags) {
  CriticalErrorRecord& r = critical_error();
  r.device_code = device_code;
  r.drive_and_flags = drive_and_flags;
  // Marks a fault nobody has dealt with yet. report_failure clears it when it shows the box,
  // directory_usable when it drops the fault silently.
  r.pending = 1;
}

// The box for a failed call whose DOS error number is e; 0 shows nothing
// unless the caller wants the "Unknown error code" box.
void report_failure(uint16_t e, bool report_zero) {
  // Error 83 says only that a critical error ended the call; which drive and what fault are known
  // from the record alone.
  if (e == FAIL_ON_INT24) {
    CriticalErrorRecord& r = critical_error();
    // Cleared before the box goes up, so that a fault recorded while the box stands is not wiped
    // out afterwards.
    r.pending = 0;
    report_critical_error(r.drive_and_flags, r.device_code);
  } else if (e != 0 || report_zero) {
    report_dos_error(e);
  }
}

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

std::string scratch_name_in(const std::string& directory) {
  std::string name = directory;
  // A root already ends in a backslash: "C:\" gives "C:\ZEPTEST.$$$", while "C:\WORK" gets one
  // added and gives "C:\WORK\ZEPTEST.$$$".
  if (name.empty() || name.back() != '\\') name += '\\';
  return name + SCRATCH_NAME;
}

// Creates the scratch file exclusively, so a file of the user's that bears
// the name is never truncated or deleted. 1 created and removed again, 2 a
// file of that name was already there, 0 the directory takes no new file.
int scratch_test(const std::string& name) {
  platform::Stream* s = platform::create_new_stream(name, "wb");
  if (s) {
    // Closed before the removal, because DOS does not reliably delete a file that is still open.
    platform::close_stream(s);
    platform::remove_file(name);
    return 1;
  }
  // The error number belongs to the latest file call, so it is read directly after the failed
  // create. make_one_directory reads it once more after a result of 0; a file call added on this
  // path would spoil both.
  if (platform::dos_error() == FILE_EXISTS) return 2;
  return 0;
}

}  // namespace

CriticalErrorRecord& critical_error() {
  static CriticalErrorRecord record;
  return record;
}

void install_critical_handler() {
  HandlerState& h = handler_state();
  // A platform started afresh (a new test machine) has dropped our handler
  // together with any stretch that was open when the old one went away.
  if (h.installs > 0 && platform::critical_handler() != critical_error_handler) h.installs = 0;
  // Saved at the outermost install only. A nested install would find our own handler standing and
  // save that, and the last removal would then leave it in place for good. Two nested pairs count
  // 1, 2, 1, 0, and the restore happens at the final 0.
  if (h.installs == 0) h.previous = platform::critical_handler();
  ++h.installs;
  platform::set_critical_handler(critical_error_handler);
}

void remove_critical_handler() {
  HandlerState& h = handler_state();
  // A removal without an install is ignored; otherwise the count would go negative and the next
  // install would not restore correctly.
  if (h.installs == 0) return;
  if (--h.installs == 0) {
    platform::set_critical_handler(h.previous);
    h.previous = nullptr;
  }
}

platform::Stream* open_or_report(const char* name, const char* mode) {
  install_critical_handler();
  platform::Stream* s = platform::open_stream(name, mode);
  // A null stream is a failure whatever the error number says, so even 0 gets its box here, with
  // the text "Unknown error code".
  if (!s) report_failure(platform::dos_error(), true);
  remove_critical_handler();
  return s;
}

int close_or_report(platform::Stream* stream) {
  // A null stream gives -1 without a box.
  if (!stream) return -1;
  install_critical_handler();
  int result = platform::close_stream(stream);
  if (result != 0) report_failure(platform::dos_error(), false);
  remove_critical_handler();
  return result;
}

int remove_or_report(const char* name) {
  install_critical_handler();
  int result = platform::remove_file(name);
  // With false, a failure that left DOS error 0 shows no box; the caller learns of it from the
  // result alone. Close, rename and replace do the same.
  if (result != 0) report_failure(platform::dos_error(), false);
  remove_critical_handler();
  return result;
}

int rename_or_report(const char* old_name, const char* new_name) {
  install_critical_handler();
  int result = platform::rename_file(old_name, new_name);
  if (result != 0) report_failure(platform::dos_error(), false);
  remove_critical_handler();
  return result;
}

int replace_or_report(const char* new_name, const char* name) {
  install_critical_handler();
  int result = platform::replace_file(new_name, name);
  if (result != 0) report_failure(platform::dos_error(), false);
  remove_critical_handler();
  return result;
}

int save_or_report(const char* work, const char* name, const std::string& bytes) {
  platform::Stream* out = open_or_report(work, "wb");
  if (!out) return -1;
  // Both a short count and the stream's error mark are failures; either one means the work file is
  // incomplete and must not replace the old file.
  if (platform::write_stream(out, bytes.data(), bytes.size()) != bytes.size() ||
      platform::stream_error(out)) {
    // Taken before the close, which is a file call itself and could overwrite the number. The
    // plain close_stream is used so that a second failure does not add a second box.
    const uint16_t e = platform::dos_error();
    platform::close_stream(out);
    // True, because a short write can come without an error number, as on a full DOS disk, and the
    // user must still be told.
    report_failure(e, true);
    platform::remove_file(work);
    return -1;
  }
  // The order matters: the work file is closed first, and a failed close skips the replace, so
  // name never receives a file whose close failed. Whichever step failed has already shown its
  // box, so the removal below is silent.
  if (close_or_report(out) != 0 || replace_or_report(work, name) != 0) {
    platform::remove_file(work);
    return -1;
  }
  return 0;
}

int find_first_or_report(platform::FindData& data, const char* pattern, uint8_t attributes) {
  install_critical_handler();
  int result = platform::find_first(pattern, attributes, data);
  // find_first hands back the error number as its result, so dos_error is not asked. Finding
  // nothing is also a non-zero result and shows a box, for instance "No More Files" for 18.
  if (result != 0) report_failure(static_cast<uint16_t>(result), false);
  remove_critical_handler();
  return result;
}

// Gives 1 when the file opens, 0 when it does not, and -1 after a critical error. Only the last
// shows a box, so callers can ask about files that may well be absent.
int file_openable(const char* name, const char* mode) {
  install_critical_handler();
  int result = 0;
  platform::Stream* s = nullptr;
  const bool creating = mode && mode[0] == 'w';
  const int attributes = platform::file_attributes(name);
  if (creating && attributes >= 0) {
    // Asking whether an existing file could be written must not empty it:
    // open it for update instead of truncating it.
    if (!(attributes & platform::kDirectory)) s = platform::open_stream(name, "r+b");
  } else if (creating) {
    // Created exclusively, so a file that appears after the attribute check is not truncated.
    // Nothing here removes the new file again: a successful test in a "w" mode leaves it behind,
    // empty.
    s = platform::create_new_stream(name, mode);
  } else {
    s = platform::open_stream(name, mode);
  }
  if (s) {
    platform::close_stream(s);
    result = 1;
  } else if (platform::dos_error() == FAIL_ON_INT24) {
    report_failure(FAIL_ON_INT24, false);
    result = -1;
  }
  remove_critical_handler();
  return result;
}

int directory_usable(const char* directory) {
  std::string dir = directory ? directory : "";
  // A null or empty name is refused, and so is one longer than 64 characters: 64 pass, 65 do not.
  if (dir.empty() || dir.size() > 64) return 0;
  const std::string name = scratch_name_in(dir);
  for (unsigned char c : name)
    if (c < 32 || c > 127) return 0;
  // Installed after the refusals above, which can therefore return at once without a matching
  // removal.
  install_critical_handler();
  int result = 0;
  switch (scratch_test(name)) {
    case 1:
      result = 1;
      break;
    case 2: {
      // Someone's file already bears the scratch name: the directory exists;
      // it counts as usable when that file can be written (opened for update,
      // never truncated).
      platform::Stream* s = platform::open_stream(name, "r+b");
      if (s) {
        platform::close_stream(s);
        result = 1;
      }
      break;
    }
    default:
      break;
  }
  critical_error().pending = 0;  // this test never shows a box
  remove_critical_handler();
  return result;
}

// Works from the top down by recursion. For "C:\A\B" the last backslash is at index 4, so "C:\A"
// is made first; there it is at index 2, which ends the recursion. Then "C:\A\B" itself is made. A
// parent that fails stops the levels below it, and -1 is passed up.
int make_directory_tree(const char* path) {
  // Each level of the recursion holds its own block until it returns, so a deep path needs one for
  // each level. Without a block nothing is made at that level.
  void* work = platform::pool_calloc(WORK_BUFFER, 1);
  if (!work) {
    memory_box();
    return -1;
  }
  const std::string p = path ? path : "";
  int result;
  const size_t last = p.rfind('\\');
  // A backslash at index 4 or later means a parent other than the root
  // ("C:\" has its backslash at index 2).
  if (last != std::string::npos && last >= 4) {
    result = make_directory_tree(p.substr(0, last).c_str());
    if (result == 0) result = make_one_directory(path);
  } else {
    result = make_one_directory(path);
  }
  platform::pool_free(work);
  return result;
}

int make_one_directory(const char* path) {
  install_critical_handler();
  void* work = platform::pool_calloc(WORK_BUFFER, 1);
  if (!work) {
    memory_box();
    // This early return needs its own removal, since the handler is already installed here.
    remove_critical_handler();
    return -1;
  }
  const std::string p = path ? path : "";
  const std::string test = p + "\\" + SCRATCH_NAME;
  int result;
  // Existence is judged by the probe. A directory that exists but takes no new file gives 0 as a
  // missing one does; making it then fails, and the result is -1 with a box.
  int found = scratch_test(test);
  if (found == 1 || found == 2) {
    result = 0;  // the directory exists (and a file there bearing the name is left alone)
  } else {
    // Shown now because make_directory sets the error number anew. Other errors stay silent, since
    // a missing directory is the expected case. The creation is tried either way.
    if (platform::dos_error() == FAIL_ON_INT24) report_failure(FAIL_ON_INT24, false);
    result = platform::make_directory(p) == 0 ? 0 : -1;
    if (result != 0) report_failure(platform::dos_error(), false);
  }
  platform::pool_free(work);
  remove_critical_handler();
  return result;
}

void report_critical_error(uint16_t drive_and_flags, uint8_t device_code) {
  char title[32];
  // As DOS passes it, bit 15 set means the fault was not on a disk, so no drive is named.
  // Otherwise the low byte is the drive, counted from 0 for A: 0x0002 gives "Error on Drive C:",
  // 0x8002 gives "SYSTEM ERROR".
  if (drive_and_flags & 0x8000)
    std::snprintf(title, sizeof title, "SYSTEM ERROR");
  else
    std::snprintf(title, sizeof title, "Error on Drive %c:", 'A' + (drive_and_flags & 0xFF));
  // The table ends at code 12, "General Failure"; 13 and above get the general text instead of
  // reading past the end.
  const char* message = device_code <= 12 ? device_error_messages[device_code] : "Unknown System Error";
  ui::message_box({title, " ", message, " "}, 1, 1);
}

void report_dos_error(int error) {
  // The parameter is signed, so both ends are checked: -1 and 89 get the general text, 88 is the
  // last entry of the table.
  const char* message = (error >= 0 && error <= 88) ? dos_error_messages[error] : "Unknown System Error";
  ui::message_box({"ZEPHRAN SYSTEM ERROR", " ", message, " "}, 1, 1);
}

}  // namespace devices
