// What the subcommands share: their options, the values and texts they set
// up in the workbench's tables and text buffer, and the way they report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "engine/phrases.h"
#include "platform/host_files.h"

namespace batch {

constexpr int kUsageError = 2;
constexpr int kFileError = 1;

// The largest value a phrase can be searched for: the phrase report keeps
// its value in 16 bits.
constexpr uint32_t kLargestValue = 65535;

enum class Format { none, text, phr, csv, json, dic };

struct Options {
  std::string command;          // value, search, dictionary
  int32_t cypher = 0;           // 0: the built-in cypher
  std::string value_set;        // --values
  core::Charset charset = core::Charset::latin;  // --charset
  bool charset_given = false;
  bool hyphen = true;
  bool maqaf_joins = false;     // --maqaf join
  std::string output;           // -o ("" standard output)
  Format format = Format::none;
  bool words = false;           // value --words
  uint32_t first_value = 0, last_value = 0;  // search --value / --range
  uint32_t shuffles = 0;        // search --significance
  uint64_t seed = 1;
  engine::Scope scope = engine::Scope::across;  // search --scope
  bool sort_by_value = false;   // dictionary --sort value
  std::string merge;            // dictionary --merge
  std::vector<std::string> inputs;
};

// Reads the command line into options; false (after the message) when it is
// wrong. help is set when --help or --version was answered.
bool parse_options(int argc, char** argv, Options& o, bool& answered);

// A one-line error on standard error: "zephran COMMAND: what".
void fail(const Options& o, const std::string& what);

// The character values the options ask for, in the workbench's tables; false
// (after the message) when they cannot be had.
bool set_values(const Options& o);

// An input text, read whole in text mode; false (after the message) when it
// cannot be used (missing, unreadable, a directory or FIFO, empty, binary).
bool read_text(const Options& o, const std::string& path, std::string& bytes);
// Puts the text into the workbench's text buffer as stored lines and rows,
// without the working text's 16-bit row limit; false when memory ran out. A
// UTF-8 text is converted into the character set, as the workbench loads it
// (text::text_from_utf8 then tells the writers).
// A labelled text's references, in the character set's codes: refs[n] is
// the reference of stored line n (refs[0] unused; "" for a line without).
struct TextLabels {
  bool labelled = false;
  std::vector<std::string> refs;
};
// A labelled text (see engine/valued_text.h) is stored without its
// references, which never become words; labels, when given, receives them.
bool load_into_buffer(const std::string& bytes, TextLabels* labels = nullptr);
// The name a report gives an input: the part after the last '/' ("stdin"
// for -).
std::string display_name(const std::string& path);

// Where the results go; the output is committed at the end of a good run
// and abandoned (no file left) otherwise.
struct Output {
  platform::HostOutput* out = nullptr;
  std::string error;
  bool open(const Options& o);
  bool write(const Options& o, const std::string& bytes);
  bool write(const Options& o, const char* bytes, size_t n);
  // A piece written behind the caller, its stretches one after the other:
  // their bytes stay as they are until wait says they were written.
  bool write_behind(const Options& o, std::vector<platform::OutputStretch> stretches);
  // Pieces will be written behind: the thread that writes them starts now.
  void start_writing_behind();
  // Waits until at most most_waiting of the pieces written behind are not
  // yet written; false (with the error shown) once a write failed.
  bool wait(const Options& o, size_t most_waiting);
  // The same, the error kept for a later call.
  void wait_quietly();
  bool commit(const Options& o);
  ~Output();
};

// A progress line on standard error, only when it is a terminal, at most a
// few times a second; done clears it.
struct Progress {
  bool on = false;
  uint32_t shown_at = 0;
  bool shown = false;
  explicit Progress(bool wanted);
  void show(const std::string& line);
  void done();
};

// Codes of the character set in use as UTF-8 (csv and json are UTF-8).
void append_utf8(std::string& out, const char* text, size_t n);
void append_csv_field(std::string& out, const std::string& utf8);
void append_json_string(std::string& out, const std::string& utf8);

int run_value(const Options& o);
int run_search(const Options& o);
int run_significance(const Options& o);
int run_dictionary(const Options& o);
// zephran text reads its own command line.
int run_text(int argc, char** argv);

}  // namespace batch
