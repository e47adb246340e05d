// What the subcommands share: their options, the session a run holds (its
// values, character set and texts), and the way they report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/run_state.h"
#include "batch/host_files.h"
#include "engine/cypher/letter_values.h"
#include "engine/cypher/value_sets.h"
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

// An input text, read whole in text mode; false (after the message) when it
// cannot be used (missing, unreadable, a directory or FIFO, empty, binary).
bool read_text(const Options& o, const std::string& path, std::string& bytes);
// A UTF-8 text is converted into the character set, as the workbench loads
// it (the buffer's from_utf8 then tells the writers).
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
// The text into a buffer of the caller's (released first) as stored lines
// and rows, without the working text's 16-bit row limit, read in the set
// and cut into rows by the tables' word characters; file_lines receives
// what file_line tells of it. False when memory ran out. A load on a
// thread of its own, beside another, gives helpers false (see
// text::LoadRules).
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

// What one run of a subcommand holds, made by the run and handed down to
// what it calls: the character values it counts with, the character set
// texts are read in, the cypher or value set the reports name, the text
// worked on and the phrase walk's chain over it. Nothing of it is the
// workbench's, so runs on two threads keep apart.
struct Session {
  text::ValueTables values;
  core::Charset charset = core::Charset::latin;
  int32_t cypher_number = cypher::BUILTIN_NUMBER;
  // Raised whenever a value set is taken, as the walk's headers watch it.
  uint32_t value_set_serial = 0;
  bool has_value_set = false;
  cypher::ValueSet value_set;  // the set in use, when has_value_set
  HeldText text;
  search::KeptChain chain;
  // The name the reports give the values: the set's, or null for a cypher.
  const char* value_set_name() const { return has_value_set ? value_set.name.c_str() : nullptr; }
};

// The home's DOS path, where a user's value set file is looked for.
constexpr const char* kHomeDirectory = "C:\\ZEPHRAN\\";

// The character values the options ask for, in the session's tables; false
// (after the message) when they cannot be had.
bool set_values(const Options& o, Session& s);
// The session's tables as a run under methods starts from: the character
// set of --charset, the hyphen and maqaf modes, the built-in cypher.
void start_values(const Options& o, Session& s);
// The set's values in the session's tables for the character set, and the
// set in use for the reports.
void use_value_set(Session& s, const cypher::ValueSet& set, core::Charset charset);
// The text into the session's character set and values, held in `into`.
bool load_into(const Session& s, const std::string& bytes, HeldText& into, uint32_t* unheld = nullptr,
               bool labels = false, bool helpers = true);
// The phrase walk's input over a held text with the session's values and
// cypher, its word chain kept in `chain` (the batch keeps one a text).
search::WalkInput walk_input(const Session& s, const HeldText& text, search::KeptChain& chain);
// The one line that says how many characters of a text the character set
// does not hold, when there are any (a Hebrew text read in the Latin set
// would otherwise total 0 without a word).
// A file's name goes first; value's texts have none, and say whose (of).
void tell_unheld(const Options& o, core::Charset set, const std::string& file, uint32_t count,
                 const char* of = nullptr);
// The line of the file a stored line of a loaded text begins on: a line
// longer than text::kMaxStoredLine is stored in pieces, and csv and json
// records count the file's lines.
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
// The texts of zephran value: each TEXT, then (for - or none) each line of
// standard input; false (after the message) when standard input cannot be
// read.
bool value_texts(const Options& o, std::vector<std::string>& texts);
// Whether the subcommand needs the engine's 64-bit counting: several
// methods, one the workbench's 16-bit tables do not hold, --explain, or a
// search value beyond 16 bits.
bool needs_methods_path(const Options& o);

int run_value(const Options& o, Session& s);
int run_value_methods(const Options& o, Session& s);
int run_search_methods(const Options& o, Session& s);
int run_methods(const Options& o);
int run_search(const Options& o, Session& s);
int run_significance(const Options& o, Session& s);
int run_dictionary(const Options& o, Session& s);
int run_text(const Options& o);

}  // namespace batch
