// The PC underneath Zephran: screen buffer, keyboard, speaker, DOS drives and
// files, the memory pool, printer ports, the program's own path and
// environment. Everything above this layer talks to these calls as if they were
// the video BIOS, DOS and the printer BIOS; each piece has a real back end (a
// terminal through ncursesw, the host file system, a print target) and a
// headless one for tests, chosen once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- start-up

// Real back end: a terminal through ncursesw, the host file system with the
// drive table from ZEPHRAN_DRIVES, printers from ZEPHRAN_LPTn. argv[0] becomes
// the program's DOS path (see program_path). Installs the signal handlers that
// always give the terminal back.
// Without a terminal (see refuse_without_terminal) it ends the program at
// once with exit code 1.
void init_real(int argc, char** argv);

// Why this process cannot draw on a terminal: "" when standard input and
// output are terminals and TERM names a terminal that can place the cursor,
// else the reason ("standard input is not a terminal", "TERM=dumb cannot
// move the cursor").
std::string terminal_problem();
// Prints "<program>: Zephran needs a terminal ... (<reason>)" on standard
// error and returns true when there is no usable terminal.
bool refuse_without_terminal(const char* program);

// The version the programs print for --version.
constexpr const char* kVersion = "1.11";

// Headless back end: an 80x25 cell array nobody renders, a scripted key
// source, recorded tones and printers. Drives are mapped with map_drive.
// Resets every piece of platform state, so a test can call it once per case.
void init_headless();
// A reader of the program's standard output went away: the program ends by
// SIGPIPE, as cat and grep end then, unless it was started with SIGPIPE
// ignored (then it returns, and the caller fails quietly).
void broken_pipe();

// Gives the terminal back (cursor, modes, screen) without ending the program.
// Safe to call more than once.
void restore_terminal();

// Ends the program with the exit code after restoring the terminal. The
// headless back end throws ProgramExit instead, so a test can see the code.
[[noreturn]] void exit_program(int code);
struct ProgramExit {
  int code;
};

// Prints a line on the console after the screen has been given back (used by
// the forced exit's farewell and the installer's refusal).
void console_print(const char* text);
// What console_print wrote so far (headless back end only).
const std::string& headless_console();

// ---------------------------------------------------------------- screen

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kCells = kRows * kColumns;

// The 25 x 80 cells, row by row; low byte the code page 437 character, high
// byte the attribute. The byte offset row*160 + column*2 of the system is
// index offset/2 here.
uint16_t* screen_cells();

// Video mode: 3 colour, 7 monochrome. Setting a mode blanks the screen with
// attribute 07h and puts the cursor at the top left.
uint8_t video_mode();
void set_video_mode(uint8_t mode);

void get_cursor_position(int& row, int& column);
void set_cursor_position(int row, int column);
// Scan lines of the cursor; start 32 (bit 5) hides it.
void get_cursor_shape(uint8_t& start_line, uint8_t& end_line);
void set_cursor_shape(uint8_t start_line, uint8_t end_line);

// State of the adapter's retrace bit for the SLOW write mode. There is no such
// register here, so it always reads 1; the headless back end can hold it at 0.
bool retrace_bit();
void headless_set_retrace(bool rises);
// How many times retrace_bit was read (tests of the SLOW mode's poll limit).
uint32_t retrace_reads();

// Shows the cell array on the terminal now. Key waits and char_waiting call it
// themselves (the latter at a bounded rate), so callers rarely need it.
void present();

// The Unicode character the renderer shows for a code page 437 byte,
// including the glyphs of the control codes.
char32_t cp437_to_unicode(uint8_t code);
// The same for code page 437, 862 (Hebrew) or 737 (Greek): the set's letters,
// code page 437's glyph for every other code (frames and symbols stay).
char32_t code_page_to_unicode(uint8_t code, int code_page);
// The code page the screen is shown in (437 until told otherwise; any other
// number than 862 or 737 means 437), and the glyph a cell's code shows as.
void set_screen_code_page(int code_page);
int screen_code_page();
char32_t screen_glyph(uint8_t code);

// ---------------------------------------------------------------- keys

// DOS function 0Bh: true when a key is waiting.
bool char_waiting();
// DOS function 08h: waits for a key and returns its character; an extended key
// returns 0 and its scan code on the next call. Ctrl-C and Ctrl-Break call the
// break handler and never return here.
int get_char();
void set_break_handler(void (*handler)());

// One key as the BIOS reports it: ch 0 means an extended key with scan code.
struct RawKey {
  uint8_t ch;
  uint8_t scan;
};
// Turns a curses key (a wide character, or a KEY_ code when is_key_code) into
// the BIOS form. False for keys the system has no code for (resize, mouse).
// Ctrl-C comes back as ch 3.
bool decode_curses_key(int code, bool is_key_code, RawKey& out);

// Key codes in the system's scheme, as read_key returns them: characters as
// they are (a letter may be given in lower case), 500 + scan code for
// extended keys, and kBreakKey for Ctrl-Break.
constexpr int kBreakKey = -3;
// A text the user pasted (the terminal's bracketed paste) arrives as one
// extended key of this scan code; its characters, in the character set's
// codes and without control characters, wait for take_paste. Each paste key
// has its own text, taken in order.
constexpr uint8_t kPasteScan = 0xF0;
std::string take_paste();
// The longest text a paste keeps; the rest is dropped.
constexpr size_t kMaxPaste = 4096;
// A paste of the text in the headless script.
void headless_paste(const std::string& text);
void headless_push_keys(std::initializer_list<int> codes);
void headless_push_keys(const std::vector<int>& codes);
// Types the characters of a text as keys.
void headless_type(const std::string& text);
size_t headless_keys_left();
// With type-ahead on, char_waiting is true whenever scripted keys remain;
// otherwise it is false between keys, as for a user who waits for the screen.
void headless_set_type_ahead(bool on);
// Makes char_waiting report a key before the next get_char, once (a user who
// presses a key during a long operation).
void headless_key_pending(bool pending);
// When the script runs out the headless back end calls this (default: throws
// ScriptExhausted, which a test reports as a failure).
struct ScriptExhausted {};
// Called when the script runs out, while the program waits for a key: it may
// push more keys and return true, or return false to end the run as above.
// Reset by init_headless.
void headless_set_script_refill(bool (*refill)());

// ---------------------------------------------------------------- sound

// Sounds the speaker at 1193182 / divisor Hz for about a tenth of a second:
// the terminal bell on the real back end.
void tone(uint16_t divisor);
const std::vector<uint16_t>& headless_tones();
void headless_clear_tones();

// ---------------------------------------------------------------- clock

// Milliseconds since start; for refresh rates of long operations only.
uint32_t milliseconds();

// ---------------------------------------------------------------- drives

// Drive numbers: 0 = A:, 1 = B:, 2 = C:, ...
// ZEPHRAN_DRIVES="C=/home/me;A=/media/zephran" (real back end); without it
// C: is the home directory. Tests map drives themselves.
void map_drive(char letter, const std::string& host_directory);
void unmap_drive(char letter);
// A sequence of media for a removable drive: the first becomes the drive's
// directory now, next_medium switches to the following one (a disk change).
// Returns false when the sequence is exhausted (the drive stays as it is).
void set_drive_media(char letter, const std::vector<std::string>& host_directories);
bool next_medium(char letter);
// Host directory of a mapped drive ("" when the letter maps to nothing).
std::string drive_host_directory(char letter);

int current_drive();
// Returns 0, or the DOS error number (15 for an unmapped letter).
int set_current_drive(int drive);
// The current directory of a drive without drive letter and without leading
// or trailing backslash ("" at the root), as DOS function 47h gives it.
std::string current_directory(int drive);
// DOS function 3Bh. 0 or the DOS error number.
int change_directory(const std::string& dos_path);

// Host path of a DOS path, resolved case-insensitively and never leaving the
// drive's root. For a path that does not exist yet, the missing last
// component is added in upper case. Returns false (and sets the DOS error)
// when the path cannot be resolved.
bool host_path(const std::string& dos_path, std::string& host);
// The DOS path of a host path that lies inside a mapped drive, or "".
std::string dos_path_of_host(const std::string& host);

// ---------------------------------------------------------------- errors

// DOS error number of the last failed call of this layer (0 when it set none,
// 83 when the critical-error handler failed it).
uint16_t dos_error();
// errno to DOS extended error (the device-level errnos give 83, see below).
uint16_t dos_error_from_errno(int host_errno);
// errno to the device error code of the critical-error interrupt, or -1 for
// errnos that are ordinary DOS errors.
int device_error_from_errno(int host_errno);

// Interrupt 24h. While a handler is installed, a device-level fault (EROFS,
// EIO, ENOSPC, a drive whose directory is missing) calls it with the device
// error code and the drive-and-flags word and the failing call returns with
// DOS error 83. Without a handler the call fails with the plain DOS error.
using CriticalHandler = void (*)(uint8_t device_code, uint16_t drive_and_flags);
void set_critical_handler(CriticalHandler handler);  // nullptr removes it
CriticalHandler critical_handler();

// DOS function 36h: the bytes free on a drive (0 = A:), or -1 when the
// drive is not there (dos_error set) or its free space cannot be told.
int64_t disk_free_space(int drive);
// Headless: the free space a drive reports (-1 gives the host's again).
void headless_set_free_space(char drive_letter, int64_t bytes);

// Headless fault injection: the next writes to files on this drive fail as a
// full disk after the given number of bytes (-1 turns it off).
void headless_fail_writes_after(char drive_letter, long bytes);

// ---------------------------------------------------------------- files

// A stream as the C library gives one under DOS. Modes as fopen's: r w a, +,
// b for binary; without b the stream is in text mode: reading drops CR and
// ends at Ctrl-Z, writing turns each LF into CR LF.
struct Stream;
// Null on failure with dos_error set. New files get upper-case names.
Stream* open_stream(const std::string& dos_path, const char* mode);
// Creates a new file for writing and fails (DOS error 80) when the name exists.
Stream* create_new_stream(const std::string& dos_path, const char* mode);
// 0, or -1 with dos_error set (a failed flush counts as a failed close).
int close_stream(Stream* stream);
size_t read_stream(Stream* stream, void* buffer, size_t bytes);
size_t write_stream(Stream* stream, const void* buffer, size_t bytes);
int write_text(Stream* stream, const char* text);  // -1 on failure
int stream_getc(Stream* stream);                   // -1 at the end
// As fgets: up to size-1 characters, keeps the LF; false at the end.
bool stream_gets(Stream* stream, char* buffer, int size);
bool stream_eof(Stream* stream);
// Whether anything went wrong on the stream so far (a piece written behind
// is waited for first).
bool stream_error(Stream* stream);
long stream_tell(Stream* stream);
int stream_seek(Stream* stream, long offset, int whence);  // SEEK_SET/CUR/END
// Closes every stream still open (the forced exit).
void close_all_streams();
// A piece of a binary stream written behind the caller's back: the bytes go
// to the file from a second thread while the caller goes on (filling its
// next piece), and must stay untouched until the piece is done. Any later
// call on the stream waits for it first. The file gets exactly what
// write_stream would have given it, and the signals that end the program
// wait while a piece is on its way, so a piece is never cut in two. False
// when the piece before this one failed (dos_error and the critical-error
// record are set as for write_stream, and this piece is not handed over);
// a text stream is written at once, as by write_stream.
bool write_stream_behind(Stream* stream, const void* bytes, size_t n);
// Waits for the piece on its way, if any; false when it failed (set as for
// write_stream) or a write on the stream failed before.
bool finish_writes_behind(Stream* stream);

// 0, or -1 with dos_error set.
int remove_file(const std::string& dos_path);
int rename_file(const std::string& old_path, const std::string& new_path);
// Puts a complete new file in place of another with one rename over it,
// after forcing the new file onto the disk, then forces the folder: the old
// name holds the old file or the new one at every moment, never nothing.
// The old file need not exist. Both on one drive. 0, or -1 with dos_error set.
int replace_file(const std::string& new_path, const std::string& old_path);
int make_directory(const std::string& dos_path);
int remove_directory(const std::string& dos_path);
// Attribute of a path (16 directory, 1 read-only), or -1 when it does not exist.
int file_attributes(const std::string& dos_path);
// Lets the host run a file (a starter script): everyone who may read it may
// run it. 0, or -1 with dos_error set.
int make_executable(const std::string& dos_path);

// Attributes of a directory entry.
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;

// The 43-byte find-data area of DOS: reserved state 0-20, attribute 21,
// time 22-23, date 24-25, size 26-29, name 30-42 (NUL-terminated 8.3 name).
struct FindData {
  uint8_t raw[43];
  uint8_t attribute() const { return raw[21]; }
  const char* name() const { return reinterpret_cast<const char*>(raw + 30); }
  uint32_t size() const;
  // The rest of the search lives here, outside the 43 bytes.
  std::vector<std::string> pending;
};
// DOS 4Eh/4Fh. Pattern with wildcards in its last component. attribute_mask
// as DOS: hidden, system and directory entries are listed only when asked
// for; ordinary files always. 0 found, else the DOS error (2, 3 or 18).
int find_first(const std::string& pattern, uint8_t attribute_mask, FindData& data);
int find_next(FindData& data);

// Test hook of the saves: the program dies at the named step as by SIGKILL
// when ZEPHRAN_KILL_AT (real back end) or headless_kill_at names it; the
// headless back end throws Killed instead. Steps: "replace-synced" (the new
// file is on the disk, nothing renamed) and "replace-renamed".
void kill_point(const char* step);
void headless_kill_at(const std::string& step);
struct Killed {
  std::string step;
};

// True when name is a valid 8.3 name (the only names the drive layer shows).
bool valid_dos_name(const std::string& name);

// ---------------------------------------------------------------- memory

// The allocation pool the system's big buffers are counted against.
// ZEPHRAN_MEMORY (bytes) sets the budget; the default is 256 MiB.
void set_pool_budget(size_t bytes);
// Reads a budget as ZEPHRAN_MEMORY gives it: decimal digits only, from 1 to
// largest_pool_budget() (the machine's address space, or the process's limit
// on it). False for anything else, with the one line that says why.
bool parse_pool_budget(const char* text, size_t& bytes, std::string& problem);
size_t largest_pool_budget();
size_t pool_budget();
// Bytes the allocator can still hand out (a cache the pool may take back
// counts as free).
size_t pool_available();
size_t pool_used();
// A cache held in the pool that can be given back at any time: bytes tells
// what it holds, drop frees it. A request that does not fit otherwise drops
// it first, so that keeping the cache never makes a request fail. Null
// functions: no cache.
void set_pool_cache(size_t (*bytes)(), void (*drop)());
// Count n bytes against the budget; false (nothing counted) when they do not fit.
bool pool_reserve(size_t bytes);
void pool_release(size_t bytes);
// malloc/free that count against the budget; null when the budget is spent.
void* pool_alloc(size_t bytes);
void* pool_calloc(size_t count, size_t size);
void pool_free(void* block);

// An allocator for standard containers that counts against the pool. It
// throws std::bad_alloc when the budget is spent, so owners ask
// pool_available (or memory_low) before they grow a container.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(size_t n);
  void deallocate(T* p, size_t n) noexcept;
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};
void* pool_allocate_or_throw(size_t bytes);
template <class T>
T* PoolAllocator<T>::allocate(size_t n) {
  return static_cast<T*>(pool_allocate_or_throw(n * sizeof(T)));
}
template <class T>
void PoolAllocator<T>::deallocate(T* p, size_t n) noexcept {
  pool_free(p);
}

// ---------------------------------------------------------------- printer

// Status bits of INT 17h.
constexpr uint8_t kPrinterTimeOut = 0x01, kPrinterIoError = 0x08, kPrinterSelected = 0x10,
                  kPrinterOutOfPaper = 0x20, kPrinterAcknowledge = 0x40, kPrinterNotBusy = 0x80;
// Beside a time-out, in a bit INT 17h leaves unused: a key the user pressed
// cut the wait for the target short. The target may only be slow; the key
// is the user's, and was read.
constexpr uint8_t kPrinterKeyCut = 0x02;
// INT 17h function 02h for port 0-2 (LPT1-LPT3).
uint8_t printer_status(int port);
// INT 17h function 00h: sends one byte and returns the status after it.
uint8_t printer_send(int port, uint8_t byte);
// Sends a run of bytes as function 00h would one by one, and returns the
// status after them; `accepted` tells how many the port took (all of them
// unless the status reports a time-out). A real port collects the bytes and
// writes them out a buffer at a time; a target that does not take them
// within the printer time-out reports a time-out (selected, time-out), one
// whose write failed a time-out and an I/O error.
uint8_t printer_write(int port, const uint8_t* bytes, size_t n, size_t& accepted);
// The same for text: each line feed goes out as the bytes of newline (the
// caller's line-feed rule), every other character as it is. `taken` tells
// how many characters went out whole.
uint8_t printer_write_text(int port, const char* text, size_t n, const char* newline, size_t& taken);
// A buffer of bytes made for the printer, and its size.
struct PrintBuffer {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};
// Sends bytes [at, end) of the buffer as printer_write would, without a
// copy: a real port takes the buffer itself and writes it out behind the
// caller, and gives back in its place the buffer it took before (empty when
// it holds none); the headless recorder takes the bytes and leaves the
// buffer. `at` moves past the bytes taken. A real port takes all of them or
// none: it first waits for what it holds to go out, at most the printer
// time-out.
uint8_t printer_hand_over(int port, PrintBuffer& buffer, size_t& at, size_t end);
// Ends a report: delivers what waits, closes the target and waits for its
// print command to end. Returns the status: ready when all arrived; a
// time-out alone when the target still does not take its bytes or the
// command does not end within the time-out (the port stays as it is: close
// again to wait once more, or abort); a time-out and an I/O error when the
// bytes could not be delivered (a full disk, a print command that failed).
uint8_t printer_close(int port);
// printer_close, true when it returned ready.
bool printer_finish(int port);
// printer_close, giving up on the target when it does not answer at once.
void printer_flush(int port);
// Gives up on the port's target at once: the bytes that wait are dropped,
// its pipe closed and its print command ended with its process group.
void printer_abort(int port);
// How long a real target may go without taking a byte, or take to end its
// command, before the port reports a time-out (default 10 s,
// ZEPHRAN_PRINTER_TIMEOUT in seconds); a slow target that goes on taking
// bytes is waited for. A key pressed meanwhile cuts the wait short.
void set_printer_time_out(uint32_t milliseconds);

// Points a port at a host file (appended to) or "|command" (a pipe to a print
// command), as ZEPHRAN_LPTn does at start-up. After this call the port prints
// there in either back end.
void set_printer_target(int port, const std::string& setting);

// Headless printer: everything sent, and the status it reports.
struct HeadlessPrinter {
  std::string received;
  uint8_t status = kPrinterSelected | kPrinterNotBusy;
  long time_out_after = -1;  // bytes accepted before every send times out
};
HeadlessPrinter& headless_printer(int port);

// ---------------------------------------------------------------- program

// The program's own path as a DOS path (argument 0): the one the starter
// passed when it is a DOS path, else the executable's host path mapped to its
// drive; "" when it lies on no drive.
std::string program_path();
// The DOS environment: PATH from ZEPHRAN_PATH, COMSPEC from ZEPHRAN_COMSPEC.
std::string dos_environment(const std::string& name);
void headless_set_environment(const std::string& name, const std::string& value);
void headless_set_program_path(const std::string& dos_path);

}  // namespace platform
