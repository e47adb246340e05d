// What every subcommand sets up: the character values of a cypher or a
// value set in the session's tables, the input texts read and loaded,
// the output that appears only after a good run, and the progress line.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "batch/batch_internal.h"
#include "engine/valued_text.h"
#include "engine/cypher/database.h"
#include "engine/cypher/letter_values.h"
#include "engine/cypher/value_sets.h"
#include "batch/host_files.h"
#include "platform/platform.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"
#include "engine/text/loader.h"
#include "engine/text/values.h"

namespace batch {

namespace {

// The folder of the user's value sets and cypher database: C:\ZEPHRAN\ on
// the host, named even when it is not there yet.
std::string home_folder() {
  // The folder as it is found on the host is taken first. When that lookup fails, the name is
  // built from the host directory of drive C, so callers get a path they can print or try in
  // either case.
  std::string host;
  if (platform::host_path("C:\\ZEPHRAN", host)) return host;
  return platform::drive_host_directory('C') + "/ZEPHRAN";
}

// Looks for the cypher database and reads cypher n from it.
bool load_database_cypher(const Options& o, Session& s) {
  // The places that fail are gathered in tried, so that the final error can list where the
  // database was looked for.
  std::string bytes, error, tried;
  const std::vector<std::string> places = batch::data_file_places("ZEPHRAN.DAT");
  // A home not made yet is still a place the database was looked for.
  if (places.size() < 2) tried = home_folder() + "/ZEPHRAN.DAT";
  // The first place that can be read settles the matter. A number beyond its highest cypher, or a
  // damaged file, ends the search there with an error, and later places are not tried. A place
  // that cannot be read is just added to tried.
  for (const std::string& place : places) {
    if (batch::read_host_input(place, false, bytes, error)) {
      const cypher::CypherRecord record =
          cypher::read_cypher_record(cypher::database_in_memory(bytes), o.cypher);
      if (record.result == cypher::DatabaseRead::beyond_highest) {
        fail(o, "There is no cypher " + std::to_string(o.cypher) + ": " + place + " holds cyphers 1 to " +
                    std::to_string(record.highest));
        return false;
      }
      if (record.result != cypher::DatabaseRead::good) {
        fail(o, place + ": Not a cypher database of this revision, or damaged");
        return false;
      }
      // The letter order is built over a copy of the 26 built-in values, and the copy is then
      // applied to the session's tables.
      int16_t letters[26];
      std::memcpy(letters, cypher::BUILTIN_VALUES, sizeof letters);
      cypher::build_letter_order(record.steps, record.group, letters);
      cypher::apply_letter_values(letters, s.charset, s.values);
      // Set last, so after a failure the session still carries the built-in number that
      // start_values gave it.
      s.cypher_number = o.cypher;
      return true;
    }
    tried += (tried.empty() ? "" : ", ") + place;
  }
  fail(o, "The cypher database ZEPHRAN.DAT (needed for --cypher) is in none of " + tried +
              "; the first run of zephran gives your home one, or set ZEPHRAN_DATA to the folder holding it");
  return false;
}

}  // namespace

// Turns a failed read of a value set into the text of its error, and returns an empty string when
// there is no fault. The title of the set read serves as the file's name here. The texts that
// start with at_line rely on read.line, and the two for something given twice also on
// read.first_line.
std::string value_set_fault(const std::string& name, const cypher::SetRead& read) {
  using cypher::SetFault;
  std::string builtins;
  for (const cypher::ValueSet& s : cypher::builtin_value_sets()) builtins += (builtins.empty() ? "" : ", ") + s.name;
  const std::string file = home_folder() + "/" + read.set.title;
  const std::string at_line = file + ", line " + std::to_string(read.line) + ": ";
  switch (read.fault) {
    case SetFault::bad_name:
      return "There is no value set named \"" + name + "\": the built-in sets are " + builtins +
             "; a set of your own is a file NAME.VAL (NAME of up to 8 letters or digits) in " + home_folder();
    case SetFault::not_found:
      return "There is no value set named \"" + name + "\": it is none of the built-in sets (" + builtins + ") and " +
             home_folder() + " holds no " + read.set.title;
    case SetFault::unreadable:
      return file + ": Could not be read";
    case SetFault::too_large:
      return file + ": Too large (over " + std::to_string(cypher::kMaxSetFileSize) + " bytes)";
    case SetFault::empty:
      return file + ": Holds no values";
    case SetFault::not_utf8:
      return at_line + "Not UTF-8 text";
    case SetFault::bad_line:
      return at_line + "Not a character and a value";
    case SetFault::unknown_character:
      return at_line + "A character no character set holds";
    case SetFault::reserved_character:
      return at_line + "A character that may not be given a value";
    case SetFault::value_too_large:
      return at_line + "A value over " + std::to_string(cypher::kMaxSetValue);
    case SetFault::duplicate:
      return at_line + "The character was given on line " + std::to_string(read.first_line);
    case SetFault::bad_base:
      return at_line + "base names no built-in method (zephran methods lists them)";
    case SetFault::bad_rule:
      return at_line + "rule names no word rule: " + engine::rule_names();
    case SetFault::repeated:
      return at_line + "Given before on line " + std::to_string(read.first_line);
    case SetFault::none:
      break;
  }
  return "";
}

// Brings the session back to the built-in cypher. The character set has to be stored first,
// because the maqaf mode and the letter values are both worked out for s.charset. An earlier value
// set stays in s.value_set, but has_value_set now says that it does not count.
void start_values(const Options& o, Session& s) {
  s.charset = o.charset;
  text::set_hyphen_mode(s.values, o.hyphen ? 1 : 0);
  text::set_maqaf_mode(s.values, o.maqaf_joins ? 1 : 0, s.charset);
  s.cypher_number = cypher::BUILTIN_NUMBER;
  s.has_value_set = false;
  cypher::apply_letter_values(cypher::BUILTIN_VALUES, s.charset, s.values);
}

// The set is stored in the session before it is applied, and the tables are filled from that
// stored set. The serial goes up with each call, so code that remembers an earlier number can tell
// that the set was put in place anew, even under the same name.
void use_value_set(Session& s, const cypher::ValueSet& set, core::Charset charset) {
  s.charset = charset;
  s.value_set = set;
  s.has_value_set = true;
  ++s.value_set_serial;
  cypher::apply_value_set(s.value_set, charset, s.values);
}

bool set_values(const Options& o, Session& s) {
  // The character set, the hyphen and maqaf modes and the built-in cypher,
  // as every run starts; then the cypher or the set the options name.
  start_values(o, s);
  // A cypher number other than 0 wins: a value set named along with it is not looked up.
  if (o.cypher != 0) return load_database_cypher(o, s);
  if (o.value_set.empty()) return true;
  const cypher::SetRead read = cypher::find_value_set(o.value_set, kHomeDirectory);
  if (read.fault != cypher::SetFault::none) {
    fail(o, value_set_fault(o.value_set, read));
    return false;
  }
  // Without --charset, the character set that holds most of the set's
  // characters.
  use_value_set(s, read.set, charset_for(o, read.set));
  return true;
}

// Reads a whole input into bytes, with "-" standing for standard input. A failed read and an empty
// text both give false, and the error has been told by then, so callers need only stop.
bool read_text(const Options& o, const std::string& path, std::string& bytes) {
  std::string error;
  const std::string name = path == "-" ? std::string("standard input") : path;
  // A NUL ends the read at once (a program, an image, an archive, a sparse
  // file or /dev/zero is no text), and so does a text beyond the bound.
  if (!batch::read_host_input(path, true, bytes, error, kLargestText)) {
    fail(o, name + ": " + error);
    return false;
  }
  if (bytes.empty()) {
    fail(o, name + ": The text is empty");
    return false;
  }
  return true;
}

uint32_t file_line(const std::vector<uint32_t>& file_lines, int32_t stored_line) {
  return stored_line >= 0 && static_cast<size_t>(stored_line) < file_lines.size()
             ? file_lines[static_cast<size_t>(stored_line)]
             : static_cast<uint32_t>(stored_line);
}

// Tells of the characters but returns nothing, so the caller's run is not stopped from here. An
// empty file leaves out the name and a null of leaves out the source. A count of 1 takes the
// singular: "1 character is not in the ...".
void tell_unheld(const Options& o, core::Charset set, const std::string& file, uint32_t count, const char* of) {
  if (count == 0) return;
  fail(o, (file.empty() ? "" : file + ": ") + std::to_string(count) + (count == 1 ? " character" : " characters") +
              (of != nullptr ? std::string(" of ") + of : "") + (count == 1 ? " is" : " are") + " not in the " +
              text::charset_name(set) + " character set (code page " + std::to_string(text::code_page_of(set)) +
              ") and " + (count == 1 ? "counts" : "count") + " 0; --charset or --values reads another");
}

bool load_text(const std::string& bytes, core::Charset set, const text::ValueTables& tables, text::TextBuffer& buffer,
               std::vector<uint32_t>& file_lines, uint32_t* unheld, TextLabels* labels, bool helpers) {
  // A UTF-8 text is read in the character set, as the workbench reads it;
  // the rows are the word rule's, never shown, and as many as there are.
  text::LoadRules rules;
  rules.set = set;
  rules.fit_rows = false;
  rules.row_cap = INT32_MAX;
  rules.line_limit = UINT32_MAX - 3;
  rules.memory_baseline = 0;
  rules.helpers = helpers;
  const text::TextLoaded loaded =
      text::load_text(bytes.data(), bytes.size(), rules, tables, buffer, &file_lines);
  // Handed back before the check for a complete load, so the count is set even when the load
  // fails.
  if (unheld != nullptr) *unheld = loaded.placeholders;
  // Cleared first, so a load that fails leaves no references of an earlier text behind.
  if (labels != nullptr) {
    labels->labelled = loaded.labelled;
    labels->refs.clear();
  }
  if (!loaded.complete) return false;
  // A caller that wants no labels gets a buffer without them too, so nothing that later reads the
  // buffer takes the text for a labelled one.
  if (labels == nullptr) {
    buffer.labelled = false;
    buffer.line_refs.clear();
  } else if (loaded.labelled) {
    labels->refs = buffer.line_refs;
  }
  return true;
}

bool load_into(const Session& s, const std::string& bytes, HeldText& into, uint32_t* unheld, bool labels,
               bool helpers) {
  // With a null labels pointer load_text leaves the caller's labels alone, so those of the text
  // held before must be dropped here. Otherwise the new text would be reported with the old
  // references.
  if (!labels) into.labels = TextLabels{};
  return load_text(bytes, s.charset, s.values, into.buffer, into.file_lines, unheld, labels ? &into.labels : nullptr,
                   helpers);
}

std::string display_name(const std::string& path) {
  if (path == "-") return "stdin";
  const size_t slash = path.rfind('/');
  // The part after the last slash: "texts/a.txt" gives "a.txt", and a path without a slash is kept
  // whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps well-formed UTF-8 as it is and writes every other byte as \xNN, so the result is valid
// UTF-8 whatever bytes the name holds. The bytes 61 FF 62 become a\xFFb. A backslash already in
// the name is not escaped, so the result cannot be turned back into the name with certainty.
std::string name_as_utf8(const std::string& name) {
  std::string out;
  const auto* b = reinterpret_cast<const uint8_t*>(name.data());
  const size_t n = name.size();
  for (size_t i = 0; i < n;) {
    // The length of a well-formed sequence at i (no overlong form, no
    // surrogate, nothing beyond U+10FFFF), or 0.
    size_t length = 0;
    const uint8_t c = b[i];
    // The bound is tested before the byte is read, so a sequence cut off at the end of the name
    // counts as malformed and nothing past the end is touched.
    auto follows = [&](size_t k, uint8_t low, uint8_t high) { return i + k < n && b[i + k] >= low && b[i + k] <= high; };
    if (c < 0x80) length = 1;
    else if (c >= 0xC2 && c <= 0xDF && follows(1, 0x80, 0xBF)) length = 2;
    else if (c == 0xE0 && follows(1, 0xA0, 0xBF) && follows(2, 0x80, 0xBF)) length = 3;
    else if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && follows(1, 0x80, 0xBF) && follows(2, 0x80, 0xBF)) length = 3;
    else if (c == 0xED && follows(1, 0x80, 0x9F) && follows(2, 0x80, 0xBF)) length = 3;
    else if (c == 0xF0 && follows(1, 0x90, 0xBF) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF)) length = 4;
    else if (c >= 0xF1 && c <= 0xF3 && follows(1, 0x80, 0xBF) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF)) length = 4;
    else if (c == 0xF4 && follows(1, 0x80, 0x8F) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF)) length = 4;
    if (length == 0) {
      // Room for the backslash, the x, two hex digits and the closing NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
      // One byte is passed over, not a whole supposed sequence, so a good character right after a
      // stray lead byte is still recognised.
      ++i;
    } else {
      out.append(name, i, length);
      i += length;
    }
  }
  return out;
}

// ---------------------------------------------------------------- output

namespace {

// The one-line error of an output that failed, naming it; false.
bool output_failed(const Options& o, const std::string& error) {
  // A reader of standard output that went away wants no more: not a fault
  // to tell of (the exit code still says the output is not whole).
  if (o.output.empty() && error == std::strerror(EPIPE)) {
    platform::broken_pipe();
    return false;
  }
  fail(o, (o.output.empty() ? std::string("standard output") : o.output) + ": " + error);
  return false;
}

}  // namespace

namespace {

// The descriptor a name stands for (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/PID/fd/N of this process), or -1.
int descriptor_named(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string& folder :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    // At most 9 digits are taken, so the number fits an int when atoi converts it. A name with
    // anything but digits after the folder, such as /dev/fd/3x, is no descriptor.
    if (path.rfind(folder, 0) != 0 || path.size() == folder.size() || path.size() > folder.size() + 9) continue;
    const std::string number = path.substr(folder.size());
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    return std::atoi(number.c_str());
  }
  return -1;
}

}  // namespace

// Settles where the output goes before Output::open, which opens output_target. An empty target
// means standard output; otherwise it is the path with its final links followed. Returns false,
// with the error told, when the links cannot be followed, the descriptor cannot be used, or the
// output is also an input.
bool settle_output(Options& o, bool inputs_are_files) {
  o.output_target.clear();
  std::string path = o.output;
  int descriptor = path.empty() || path == "-" ? 1 : -1;
  // The final links followed one by one: each may be a descriptor's name.
  for (int hops = 0; descriptor < 0; ++hops) {
    // Asked before the link is followed, since names such as /dev/stdout are often links
    // themselves and would otherwise be resolved to whatever lies behind them.
    descriptor = descriptor_named(path);
    if (descriptor >= 0) break;
    struct stat st;
    // A name that is no link, or does not exist yet, is the final path.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> to(PATH_MAX + 1);
    // Up to 40 links are followed. One more is taken for a loop and reported as ELOOP, so links
    // that point at each other cannot keep this going.
    const ssize_t n = hops < 40 ? readlink(path.c_str(), to.data(), PATH_MAX) : -1;
    if (n < 0) {
      fail(o, o.output + ": " + std::strerror(hops < 40 ? errno : ELOOP));
      return false;
    }
    // readlink puts no NUL at the end, so the string is made from the length it returned.
    std::string target(to.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // A relative target counts from the folder of its link: /a/b pointing to c becomes /a/c. For a
    // link named without a folder, the target is already relative to the current one.
    if (target[0] != '/' && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    path = target;
  }
  struct stat out;
  bool have_out = false;
  if (descriptor >= 0) {
    // Written straight to the descriptor, through standard output.
    if (descriptor != 1 && dup2(descriptor, 1) < 0) {
      fail(o, o.output + ": " + std::strerror(errno));
      return false;
    }
    // Just regular files are compared with the inputs; a terminal or a pipe shared by input and
    // output is fine.
    have_out = fstat(1, &out) == 0 && S_ISREG(out.st_mode);
  } else {
    o.output_target = path;
    have_out = stat(path.c_str(), &out) == 0 && S_ISREG(out.st_mode);
  }
  if (!have_out) return true;
  // An input that is the output would be replaced by the run's results.
  std::vector<std::string> inputs;
  for (const std::string& in : o.inputs) {
    // When the arguments are not files, "-" alone among them still stands for an input to compare.
    if (inputs_are_files || in == "-") inputs.push_back(in);
  }
  // Without any arguments, standard input is the one input to compare.
  if (!inputs_are_files && o.inputs.empty()) inputs.push_back("-");
  for (const std::string& in : inputs) {
    struct stat st;
    // An input that cannot be looked at is passed over here; this check tells no error for it.
    if ((in == "-" ? fstat(0, &st) : stat(in.c_str(), &st)) != 0) continue;
    // Device and inode together identify the file, so the same file is recognised under another
    // path or through a hard link.
    if (st.st_dev != out.st_dev || st.st_ino != out.st_ino) continue;
    const std::string output = descriptor >= 0 && o.output.empty() ? "Standard output" : "The output " + o.output;
    fail(o, output + " is the same file as " + (in == "-" ? std::string("standard input") : "the input " + in) +
                ", which the run would replace (see zephran " + o.command + " --help)");
    return false;
  }
  return true;
}

bool Output::open(const Options& o) {
  out = batch::open_host_output(o.output_target, error);
  if (out == nullptr) fail(o, o.output + ": " + error);
  return out != nullptr;
}

bool Output::write(const Options& o, const char* bytes, size_t n) {
  if (batch::write_host_output(out, bytes, n, error)) return true;
  return output_failed(o, error);
}

bool Output::write(const Options& o, const std::string& bytes) { return write(o, bytes.data(), bytes.size()); }

bool Output::write_behind(const Options& o, std::vector<batch::OutputStretch> stretches) {
  if (batch::write_host_output_behind(out, std::move(stretches), error)) return true;
  return output_failed(o, error);
}

void Output::start_writing_behind() { batch::start_host_writer(out); }

bool Output::commit(const Options& o) {
  batch::HostOutput* done = out;
  // Let go before the commit, so that whether it succeeds or fails the destructor does not abandon
  // a handle that was already given to commit.
  out = nullptr;
  if (batch::commit_host_output(done, error)) return true;
  return output_failed(o, error);
}

bool Output::wait(const Options& o, size_t most_waiting) {
  if (batch::wait_host_output(out, most_waiting, error)) return true;
  return output_failed(o, error);
}

void Output::wait_quietly() {
  // The error goes into a string of its own, so it is neither shown nor left in the output's
  // error.
  std::string ignored;
  batch::wait_host_output(out, 0, ignored);
}

// An output that was not committed, because the run stopped early, is given up here.
Output::~Output() { batch::abandon_host_output(out); }

// ---------------------------------------------------------------- progress

Progress::Progress(bool wanted) : on(wanted && batch::stderr_is_terminal()) {}

void Progress::show(const std::string& line) {
  if (!on) return;
  const uint32_t now = platform::milliseconds();
  // A line that comes within 200 ms of the last one shown is dropped, not kept for later. The
  // first line is shown at once.
  if (shown && now - shown_at < 200) return;
  shown = true;
  shown_at = now;
  // The carriage return goes back to the start of the line, and the escape sequence clears what is
  // left after the new text, so a shorter line leaves no tail of a longer one.
  batch::write_stderr("\r" + line + "\033[K");
}

void Progress::done() {
  if (on && shown) batch::write_stderr("\r\033[K");
  // Lets the next show appear at once, without waiting out the 200 ms.
  shown = false;
}

// ---------------------------------------------------------------- formats

void append_csv_field(std::string& out, const std::string& utf8) {
  // The field is quoted whether it needs it or not, so commas and line breaks can go in as they
  // are and just quotes are doubled: a"b becomes "a""b".
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_json_string(std::string& out, const std::string& utf8) {
  out += '"';
  for (char c : utf8) {
    // Compared as unsigned, because where char is signed the bytes of a UTF-8 sequence are
    // negative and would pass for control characters below 0x20.
    const uint8_t u = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace batch
