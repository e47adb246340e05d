// What the server serves: its methods and its texts. The texts are the
// plain files of the folders it was given, read only through its own list
// of them (a request names a text, never a path), kept in memory once read,
// and valued under each method the first time one is asked for. Everything
// made here is shared read-only between the requests that run at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/run_state.h"
#include "engine/letters.h"
#include "engine/methods.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"

namespace server {

struct Method {
  std::string name;         // "hebrew-standard"
  std::string title;        // "Hebrew Standard"
  std::string description;  // one sentence
  core::Charset charset = core::Charset::latin;  // the set a text is read in for it
  engine::LetterTable table;
  const engine::Method* engine = nullptr;  // its letters and rule
};

// The engine's built-in methods, each with its table for the character set
// of its script, in the engine's order.
std::vector<Method> builtin_methods();

// The bounds of what one request may ask for.
constexpr uint64_t kMaxTextBytes = uint64_t{64} << 20;  // a text file
constexpr size_t kMaxTexts = 10000;                      // files listed in all folders
constexpr size_t kMaxLabel = 40;                         // a verse reference before its TAB

// A whitespace-separated piece of a line: what the reader shows as one word.
struct Chunk {
  uint32_t line = 0;
  uint32_t begin = 0, end = 0;  // its bytes in the UTF-8 line
};

// A text as read: its lines in UTF-8 with their references taken off.
struct SourceText {
  std::string name;
  std::string path;
  bool labelled = false;
  uint64_t bytes = 0;
  std::vector<std::string> lines;
  std::vector<std::string> refs;  // one a line when labelled
  std::vector<Chunk> chunks;
  std::vector<uint32_t> line_chunk;  // the first chunk of each line, and one past the last
};

// A text under one method: its lines in the method's character set, its
// valued words (and the chunk each lies in) and the runs of each scope.
struct MethodText {
  std::shared_ptr<const SourceText> source;
  const Method* method = nullptr;
  std::vector<std::string> coded;  // the lines in the method's character set
  engine::ValuedText valued;
  std::vector<uint32_t> word_chunk;
  engine::Runs runs[3];  // by engine::Scope
  const engine::Runs& runs_of(engine::Scope s) const { return runs[static_cast<int>(s)]; }
};

struct TextEntry {
  std::string name;
  std::string path;  // empty for a text that zephran text makes
};

// Reads a UTF-8 (or code page 437) text's bytes into lines: carriage returns
// dropped, control characters made blanks, a "REFERENCE<TAB>TEXT" file
// labelled. False with the reason for bytes that are no text.
bool parse_text(const std::string& bytes, SourceText& out, std::string& error);

// Codes of a character set as UTF-8, and UTF-8 turned into a set's codes.
// The conversion keeps a cache as characters are first met, so the server
// calls it under one lock (this one).
std::string codes_to_utf8(std::string_view codes, core::Charset set);
std::string utf8_to_codes(std::string_view utf8, core::Charset set);

class Library {
 public:
  // text_program, when given, is the zephran that makes the Bibles of the
  // machine (server/made_texts.h).
  Library(std::vector<std::string> folders, std::vector<Method> methods, std::string text_program = "");

  const std::vector<Method>& methods() const { return methods_; }
  const Method* find_method(std::string_view name) const;

  // The texts in the folders now, in name order: plain files, and symbolic
  // links to plain files that stay inside their folder; then the texts
  // zephran text can make ("bible:Gen").
  std::vector<TextEntry> list();

  // A text by name; null with the HTTP status and the reason when there is
  // no such text or it cannot be read.
  std::shared_ptr<const SourceText> text(const std::string& name, int& status, std::string& error);
  // The text under a method (made the first time).
  std::shared_ptr<const MethodText> valued(const std::shared_ptr<const SourceText>& text, const Method& m);
  // The phrases of each value of [first, last] in the text under the scope,
  // kept for a search's next pages.
  std::shared_ptr<const std::vector<uint64_t>> counts(const std::shared_ptr<const MethodText>& text, engine::Scope s,
                                                      uint64_t first, uint64_t last);

 private:
  std::vector<std::string> folders_;  // real paths, without a trailing slash
  std::string text_program_;
  bool made_listed_ = false;
  std::vector<std::string> made_;  // what zephran text list names
  std::vector<Method> methods_;
  struct Cached {
    int64_t mtime = 0;
    uint64_t size = 0;
    std::shared_ptr<const SourceText> text;
  };
  std::shared_ptr<const SourceText> made_text(const std::string& name, int& status, std::string& error);
  std::mutex mutex_;
  std::mutex making_;                     // one made text at a time
  std::map<std::string, Cached> texts_;  // by path (a made text by its name)
  std::map<std::pair<const SourceText*, const Method*>, std::shared_ptr<const MethodText>> valued_;
  std::vector<std::pair<const SourceText*, const Method*>> valued_order_;  // oldest first
  struct CountKey {
    const MethodText* text;
    int scope;
    uint64_t first, last;
    bool operator<(const CountKey& o) const {
      return std::tie(text, scope, first, last) < std::tie(o.text, o.scope, o.first, o.last);
    }
  };
  struct Counted {
    std::weak_ptr<const MethodText> text;  // the key's text is still this one
    std::shared_ptr<const std::vector<uint64_t>> counts;
  };
  std::map<CountKey, Counted> counts_;
  std::vector<CountKey> counts_order_;  // oldest first
};

}  // namespace server
