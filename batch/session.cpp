// What every subcommand sets up: the character values of a cypher in the
// workbench's tables, the input texts read and put into the text buffer,
// the output that appears only after a good run, and the progress line.
#include <cstdio>
#include <cstring>
#include <vector>

#include "batch/batch_internal.h"
#include "core/run_state.h"
#include "engine/valued_text.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "text/charset.h"
#include "text/text_buffer.h"
#include "text/values.h"

namespace batch {

namespace {

// Looks for the cypher database and reads cypher n from it.
bool load_database_cypher(const Options& o) {
  std::string bytes, error, tried;
  for (const std::string& place : platform::data_file_places("ZEPHRAN.DAT")) {
    if (platform::read_host_input(place, false, bytes, error)) {
      const cypher::CypherRecord record =
          cypher::read_cypher_record(cypher::database_in_memory(bytes), o.cypher);
      if (record.result == cypher::DatabaseRead::beyond_highest) {
        fail(o, "there is no cypher " + std::to_string(o.cypher) + ": " + place + " holds cyphers 1 to " +
                    std::to_string(record.highest));
        return false;
      }
      if (record.result != cypher::DatabaseRead::good) {
        fail(o, place + ": not a cypher database of this revision, or damaged");
        return false;
      }
      cypher::cypher_state().highest_number = record.highest;
      cypher::make_cypher_current(o.cypher, record);
      return true;
    }
    tried += (tried.empty() ? "" : ", ") + place;
  }
  fail(o, "the cypher database ZEPHRAN.DAT is in none of " + tried + " (needed for --cypher)");
  return false;
}

}  // namespace

namespace {

bool set_values_of(const Options& o);

}  // namespace

bool set_values(const Options& o) {
  const bool ok = set_values_of(o);
  text::set_maqaf_mode(o.maqaf_joins ? 1 : 0);
  return ok;
}

namespace {

bool set_values_of(const Options& o) {
  // The home's DOS path, where a user's value set file is looked for.
  std::snprintf(core::run_state().home_directory, sizeof core::run_state().home_directory, "C:\\ZEPHRAN\\");
  core::options().charset = o.charset;
  text::set_hyphen_mode(o.hyphen ? 1 : 0);
  cypher::reset_cypher_state();
  cypher::apply_letter_values(cypher::cypher_state().letter_values);
  if (o.cypher != 0) return load_database_cypher(o);
  if (o.value_set.empty()) return true;
  const cypher::SetRead read = cypher::find_value_set(o.value_set);
  if (read.fault != cypher::SetFault::none) {
    std::string why;
    for (const std::string& line : cypher::value_set_fault_lines(read, o.value_set)) {
      if (line.empty() || line == " ") continue;
      why += (why.empty() ? "" : " ") + line;
    }
    fail(o, "--values " + o.value_set + ": " + why);
    return false;
  }
  // Without --charset, the character set that holds most of the set's
  // characters.
  if (!o.charset_given) {
    core::Charset best = core::Charset::latin;
    int placed = -1;
    for (core::Charset set : {core::Charset::latin, core::Charset::hebrew, core::Charset::greek}) {
      const int n = cypher::value_set_placement(read.set, set).placed;
      if (n > placed) {
        placed = n;
        best = set;
      }
    }
    core::options().charset = best;
  }
  cypher::use_value_set(read.set);
  return true;
}

}  // namespace

bool read_text(const Options& o, const std::string& path, std::string& bytes) {
  std::string error;
  if (!platform::read_host_input(path, true, bytes, error)) {
    fail(o, (path == "-" ? std::string("standard input") : path) + ": " + error);
    return false;
  }
  const std::string name = path == "-" ? "standard input" : path;
  if (bytes.empty()) {
    fail(o, name + ": the text is empty");
    return false;
  }
  // A text file holds no NUL byte; a program, an image or an archive does.
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    fail(o, name + ": binary data, not a text");
    return false;
  }
  return true;
}

namespace {

// Whether the text of these codes is labelled, from its first line with
// anything but blanks.
bool labelled_codes(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const int settled = engine::labelled_from(std::string_view(bytes).substr(at, end - at));
    if (settled >= 0) return settled == 1;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool load_into_buffer(const std::string& given, TextLabels* labels) {
  text::release_text();
  // A UTF-8 text is read in the character set, as the workbench reads it.
  const text::Utf8Conversion conversion = text::convert_utf8(given.data(), given.size(), core::options().charset);
  const std::string& bytes = conversion.converted ? conversion.bytes : given;
  const bool labelled = labelled_codes(bytes);
  if (labels != nullptr) {
    labels->labelled = labelled;
    labels->refs.clear();
  }
  char** lines = nullptr;
  uint32_t capacity = 0;
  uint32_t counter = 1;
  std::vector<char> pending(text::kMaxStoredLine + 1);
  int pending_length = 0;
  auto store = [&](const char* characters, int length) {
    if (!text::grow_lines(lines, capacity, counter + 3)) return false;
    char* line = text::store_line(characters, length);
    if (line == nullptr) return false;
    lines[counter++] = line;
    return true;
  };
  bool ok = text::grow_lines(lines, capacity, 12);
  if (!labelled) {
    ok = ok && text::split_lines(bytes.data(), bytes.size(), pending.data(), pending_length, store);
  } else {
    // Each line without its reference, which goes with every stored line
    // the line is cut into.
    std::vector<std::string>* refs = labels != nullptr ? &labels->refs : nullptr;
    if (refs != nullptr) refs->emplace_back();
    size_t at = 0;
    while (ok && at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      const bool fed = end != std::string::npos;
      if (!fed) end = bytes.size();
      const engine::LabelledLine l = engine::split_label(std::string_view(bytes).substr(at, end - at));
      const uint32_t before = counter;
      ok = text::split_lines(l.text.data(), l.text.size(), pending.data(), pending_length, store) &&
           (!fed || text::split_lines("\n", 1, pending.data(), pending_length, store));
      if (!fed && pending_length > 0) ok = ok && store(pending.data(), pending_length);
      if (!fed) pending_length = 0;
      if (refs != nullptr)
        for (uint32_t n = before; n < counter; ++n) refs->emplace_back(l.ref);
      at = end + 1;
    }
  }
  ok = ok && (pending_length == 0 || store(pending.data(), pending_length));
  // The empty line that ends every text.
  char* last = ok ? text::store_line("", 0) : nullptr;
  if (labels != nullptr && labelled) labels->refs.resize(counter + 1);
  text::TextBuffer& b = text::text_buffer();
  b.text_lines = lines;
  b.line_capacity = capacity;
  if (last == nullptr) {
    b.line_count = static_cast<int32_t>(counter - 1);
    text::release_text();
    return false;
  }
  lines[counter] = last;
  b.line_count = static_cast<int32_t>(counter);
  b.row_cap = INT32_MAX;
  b.from_utf8 = conversion.converted;
  b.labelled = labelled && labels != nullptr;
  if (b.labelled) b.line_refs = labels->refs;
  return text::build_rows();
}

std::string display_name(const std::string& path) {
  if (path == "-") return "stdin";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------- output

namespace {

// The one-line error of an output that failed, naming it; false.
bool output_failed(const Options& o, const std::string& error) {
  fail(o, (o.output.empty() ? std::string("standard output") : o.output) + ": " + error);
  return false;
}

}  // namespace

bool Output::open(const Options& o) {
  out = platform::open_host_output(o.output, error);
  if (out == nullptr) fail(o, o.output + ": " + error);
  return out != nullptr;
}

bool Output::write(const Options& o, const char* bytes, size_t n) {
  if (platform::write_host_output(out, bytes, n, error)) return true;
  return output_failed(o, error);
}

bool Output::write(const Options& o, const std::string& bytes) { return write(o, bytes.data(), bytes.size()); }

bool Output::write_behind(const Options& o, std::vector<platform::OutputStretch> stretches) {
  if (platform::write_host_output_behind(out, std::move(stretches), error)) return true;
  return output_failed(o, error);
}

void Output::start_writing_behind() { platform::start_host_writer(out); }

bool Output::commit(const Options& o) {
  platform::HostOutput* done = out;
  out = nullptr;
  if (platform::commit_host_output(done, error)) return true;
  return output_failed(o, error);
}

bool Output::wait(const Options& o, size_t most_waiting) {
  if (platform::wait_host_output(out, most_waiting, error)) return true;
  return output_failed(o, error);
}

void Output::wait_quietly() {
  std::string ignored;
  platform::wait_host_output(out, 0, ignored);
}

Output::~Output() { platform::abandon_host_output(out); }

// ---------------------------------------------------------------- progress

Progress::Progress(bool wanted) : on(wanted && platform::stderr_is_terminal()) {}

void Progress::show(const std::string& line) {
  if (!on) return;
  const uint32_t now = platform::milliseconds();
  if (shown && now - shown_at < 200) return;
  shown = true;
  shown_at = now;
  platform::write_stderr("\r" + line + "\033[K");
}

void Progress::done() {
  if (on && shown) platform::write_stderr("\r\033[K");
  shown = false;
}

// ---------------------------------------------------------------- formats

void append_utf8(std::string& out, const char* codes, size_t n) {
  text::append_utf8(out, codes, n, core::options().charset);
}

void append_csv_field(std::string& out, const std::string& utf8) {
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
