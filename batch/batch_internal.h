// What the subcommands share: their options, the values and texts they set
// up in the workbench's tables and text buffer, and the way they report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/run_state.h"
#include "batch/host_files.h"
#include "cypher/value_sets.h"
#include "engine/phrases.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "engine/search/phrase_walk.h"

namespace batch {

constexpr int kUsageError = 2;
constexpr int kFileError = 1;

// The largest value a phrase can be searched for: the phrase report keeps
// its value in 16 bits. Under a method counted by the engine, csv and json
// take values up to kLargestMethodValue.
constexpr uint32_t kLargestValue = 65535;
constexpr uint64_t kLargestMethodValue = uint64_t{1} << 62;

// The most bytes a text may have: the text, its stored lines and rows and
// what is worked out from them take several times that much memory.
constexpr size_t kLargestText = size_t{1} << 30;

enum class Format { none, text, phr, csv, json, dic };

struct Options {
  std::string command;          // value, search, dictionary
  int32_t cypher = 0;           // 0: the built-in cypher
  std::string value_set;        // --values (one name, a comma list, all or all-SCRIPT)
  bool several_methods = false; // --values named a list: one result a method
  bool explain = false;         // value --explain
  std::vector<cypher::ValueSet> methods;  // the sets --values names, read
  core::Charset charset = core::Charset::latin;  // --charset
  bool charset_given = false;
  bool hyphen = true;
  bool maqaf_joins = false;     // --maqaf join
  std::string output;           // -o ("" standard output)
  // Where -o writes, found by settle_output: the file at the end of its
  // links ("" standard output, which a name of a descriptor also is).
  std::string output_target;
  Format format = Format::none;
  bool words = false;           // value --words
  uint32_t first_value = 0, last_value = 0;  // search --value / --range
  uint64_t wide_first = 0, wide_last = 0;    // the same, up to kLargestMethodValue
  std::string wide_refusal;  // the error for a value beyond 16 bits where none is taken
  uint32_t shuffles = 0;        // search --significance
  uint64_t seed = 1;
  engine::Scope scope = engine::Scope::across;  // search --scope
  std::string shuffle = "words";  // search --shuffle
  double alpha = 0.05;            // search --alpha
  std::string correction = "bh";  // search --correction
  uint32_t threads = 0;           // search --threads (0: one a processor)
  const char* significance_option = nullptr;  // the first of those four given
  bool sort_by_value = false;   // dictionary --sort value
  std::string merge;            // dictionary --merge
  bool unpointed = false, labels = false;  // text --unpointed, --labels
  ServeLine serve;               // serve's options
  std::vector<std::string> inputs;
};

// Reads the command line into options; false (after the message) when it is
// wrong. help is set when --help or --version was answered.
bool parse_options(int argc, char** argv, Options& o, bool& answered);

// Finds where -o writes (see output_target): a link is written through to
// its target, /dev/stdout, /dev/fd/N and /proc/self/fd/N are descriptors,
// never files to replace. False (after the message) when the output is an
// input (same device and inode), which the run would replace.
// inputs_are_files: the operands name files (else only - is read).
bool settle_output(Options& o, bool inputs_are_files);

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
// unheld, when given, counts the characters of a UTF-8 text that the
// character set does not hold (each stands as the small square, worth 0).
// A labelled text (see engine/valued_text.h) is stored without its
// references, which never become words; labels, when given, receives them:
// refs[n] is the reference of stored line n in the character set's codes
// (refs[0] unused; "" for a line without).
struct TextLabels {
  bool labelled = false;
  std::vector<std::string> refs;
};
bool load_into_buffer(const std::string& bytes, uint32_t* unheld = nullptr, TextLabels* labels = nullptr);
// The same into a buffer of the caller's (released first), read in the set
// and cut into rows by the tables' word characters; file_lines receives
// what file_line tells of it. A load on a thread of its own, beside another,
// gives helpers false (see text::LoadRules).
bool load_text(const std::string& bytes, core::Charset set, const text::ValueTables& tables, text::TextBuffer& buffer,
               std::vector<uint32_t>& file_lines, uint32_t* unheld = nullptr, TextLabels* labels = nullptr,
               bool helpers = true);
// A text held in a buffer of its own, released with it.
struct HeldText {
  text::TextBuffer buffer;
  std::vector<uint32_t> file_lines;
  TextLabels labels;
  HeldText() = default;
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText() { text::release_text(buffer); }
};
// The phrase walk's input over the buffer's text with the current values
// and cypher, its word chain kept in `chain` (the batch keeps one a text).
search::WalkInput walk_input(search::KeptChain& chain);
// The one line that says how many characters of a text the character set
// does not hold, when there are any (a Hebrew text read in the Latin set
// would otherwise total 0 without a word).
// A file's name goes first; value's texts have none, and say whose (of).
void tell_unheld(const Options& o, const std::string& file, uint32_t count, const char* of = nullptr);
// The line of the file a stored line of the buffer's text begins on: a
// line longer than text::kMaxStoredLine is stored in pieces, and csv and
// json records count the file's lines.
uint32_t file_line(int32_t stored_line);
// The same for a text loaded by load_text.
uint32_t file_line(const std::vector<uint32_t>& file_lines, int32_t stored_line);
// The name a report gives an input: the part after the last '/' ("stdin"
// for -).
std::string display_name(const std::string& path);

// Where the results go; the output is committed at the end of a good run
// and abandoned (no file left) otherwise.
struct Output {
  batch::HostOutput* out = nullptr;
  std::string error;
  bool open(const Options& o);
  bool write(const Options& o, const std::string& bytes);
  bool write(const Options& o, const char* bytes, size_t n);
  // A piece written behind the caller, its stretches one after the other:
  // their bytes stay as they are until wait says they were written.
  bool write_behind(const Options& o, std::vector<batch::OutputStretch> stretches);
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
// A host file name for csv and json, which are UTF-8: a byte that is no part
// of a well-formed UTF-8 sequence becomes the four characters \xHH.
std::string name_as_utf8(const std::string& name);
void append_json_string(std::string& out, const std::string& utf8);

// --values resolved: o.methods read (built-in names, users' files), and
// several_methods set for a list; false (after the message) when a name is
// unknown (the message lists the built-in names) or a file is faulty.
bool resolve_methods(Options& o);
// Why --values NAME cannot be had, in one sentence (the built-in names
// listed for a name that is none of them).
std::string value_set_fault(const std::string& name, const cypher::SetRead& read);
// The character set a method is counted in: --charset, else the one holding
// most of its letters.
core::Charset charset_for(const Options& o, const cypher::ValueSet& set);
// The workbench's tables as a run under methods starts from: the home, the
// character set of --charset, the hyphen mode, the built-in cypher.
void start_values(const Options& o);
// The texts of zephran value: each TEXT, then (for - or none) each line of
// standard input; false (after the message) when standard input cannot be
// read.
bool value_texts(const Options& o, std::vector<std::string>& texts);
// Whether the subcommand needs the engine's 64-bit counting: several
// methods, one the workbench's 16-bit tables do not hold, --explain, or a
// search value beyond 16 bits.
bool needs_methods_path(const Options& o);

int run_value(const Options& o);
int run_value_methods(const Options& o);
int run_search_methods(const Options& o);
int run_methods(const Options& o);
int run_search(const Options& o);
int run_significance(const Options& o);
int run_dictionary(const Options& o);
int run_text(const Options& o);

}  // namespace batch
