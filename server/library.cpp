// The server's texts and methods: listing the folders, reading a text
// safely, and valuing it under a method once.
#include "server/library.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/methods.h"
#include "server/made_texts.h"
#include "engine/text/charset.h"

namespace server {

namespace {

// Finds texts by name and keeps what is made from them. A name goes through list() to a file or a
// made text, parse_text() cuts the bytes into lines and chunks, valued() converts the lines for
// one method and builds words and runs, and counts() tallies phrases over the runs. mutex_ guards
// the shared maps but is released during parsing, valuing and counting. Results are shared
// pointers to const, so dropping one from a cache does not disturb its holders.
std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return "";
  return buffer;
}

// The slash after the prefix keeps "/texts-old/a" out of "/texts". Both paths must already be
// resolved, since ".." is not looked for.
bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<Method> builtin_methods() {
  // Each method's table for the character set of its script, made from what
  // each code of that set stands for.
  std::vector<Method> out;
  for (const engine::Method& em : engine::builtin_methods()) {
    Method m;
    m.name = em.name;
    m.title = em.title;
    m.description = em.description;
    m.charset = em.script == engine::Script::hebrew  ? core::Charset::hebrew
                : em.script == engine::Script::greek ? core::Charset::greek
                                                     : core::Charset::latin;
    char32_t unicode[256];
    for (int c = 0; c < 256; ++c) unicode[c] = text::unicode_of(static_cast<uint8_t>(c), m.charset);
    m.table = engine::letters_for(em, unicode, true);
    m.engine = &em;
    out.push_back(std::move(m));
  }
  return out;
}

std::string codes_to_utf8(std::string_view codes, core::Charset set) {
  std::string out;
  text::append_utf8(out, codes.data(), codes.size(), set);
  return out;
}

std::string utf8_to_codes(std::string_view utf8, core::Charset set) {
  text::Utf8Conversion c = text::convert_utf8(utf8.data(), utf8.size(), set);
  return c.converted ? std::move(c.bytes) : std::string(utf8);
}

// Cuts the bytes into lines, decides whether the whole text is labelled, takes the labels off,
// then cuts the lines into chunks. Labels must go before the chunking, because a chunk's begin and
// end count bytes in the line without its label. On failure out is left as it was.
bool parse_text(const std::string& given, SourceText& out, std::string& error) {
  if (given.empty()) {
    error = "the text is empty";
    return false;
  }
  if (std::memchr(given.data(), '\0', given.size()) != nullptr) {
    error = "binary data, not a text";
    return false;
  }
  // A file that is not UTF-8 is taken as code page 437, as the workbench
  // reads it, and held as UTF-8 like every other.
  text::Utf8Check check;
  text::check_utf8(check, given.data(), given.size());
  const std::string bytes = check.invalid ? codes_to_utf8(given, core::Charset::latin) : given;
  out.bytes = given.size();
  out.lines.clear();
  out.refs.clear();
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line;
    line.reserve(end - at);
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r') continue;
      line.push_back(c < 32 && c != '\t' ? ' ' : static_cast<char>(c));
    }
    out.lines.push_back(std::move(line));
    at = end + 1;
  }
  // Labelled: every line with text starts with a short reference and a TAB.
  size_t with_text = 0, with_label = 0;
  for (const std::string& l : out.lines) {
    if (l.find_first_not_of(" \t") == std::string::npos) continue;
    ++with_text;
    const size_t tab = l.find('\t');
    // A single line with text but no label leaves the whole file unlabelled. A TAB at position 0
    // is an indent, not a label.
    if (tab != std::string::npos && tab > 0 && tab <= kMaxLabel) ++with_label;
  }
  out.labelled = with_text > 0 && with_label == with_text;
  if (out.labelled) {
    for (std::string& l : out.lines) {
      const size_t tab = l.find('\t');
      // Just blank lines can lack a TAB here; the empty reference keeps refs and lines on the same
      // index.
      if (tab == std::string::npos) {
        out.refs.emplace_back();
        continue;
      }
      out.refs.push_back(l.substr(0, tab));
      l.erase(0, tab + 1);
    }
  }
  // A final line end leaves no line after it.
  if (!out.lines.empty() && out.lines.back().empty()) {
    // For "a\n\n" the loop made "a" and ""; the empty one goes, and its reference with it. No more
    // than one such line is dropped.
    out.lines.pop_back();
    if (out.labelled) out.refs.pop_back();
  }
  out.chunks.clear();
  out.line_chunk.clear();
  for (uint32_t line = 0; line < out.lines.size(); ++line) {
    // Stored before the line's own chunks are added, so line i has the chunks from line_chunk[i]
    // up to, not including, line_chunk[i + 1]. The lines "a b", "" and "c" give 0, 2, 2 and a
    // closing 3: the blank line has an empty range.
    out.line_chunk.push_back(static_cast<uint32_t>(out.chunks.size()));
    const std::string& l = out.lines[line];
    size_t i = 0;
    while (i < l.size()) {
      if (blank(l[i])) {
        ++i;
        continue;
      }
      const size_t start = i;
      while (i < l.size() && !blank(l[i])) ++i;
      out.chunks.push_back(Chunk{line, static_cast<uint32_t>(start), static_cast<uint32_t>(i)});
    }
  }
  out.line_chunk.push_back(static_cast<uint32_t>(out.chunks.size()));
  return true;
}

Library::Library(std::vector<std::string> folders, std::vector<Method> methods, std::string text_program)
    : text_program_(std::move(text_program)), methods_(std::move(methods)) {
  for (const std::string& f : folders) {
    const std::string real = real_path(f);
    // A folder that cannot be resolved is left out silently, and one given twice, even through a
    // link, is kept once.
    if (!real.empty() && std::find(folders_.begin(), folders_.end(), real) == folders_.end()) folders_.push_back(real);
  }
}

const Method* Library::find_method(std::string_view name) const {
  for (const Method& m : methods_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

std::vector<TextEntry> Library::list() {
  std::vector<TextEntry> out;
  for (const std::string& folder : folders_) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) continue;
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      const std::string path = folder + "/" + e->d_name;
      struct stat st;
      // lstat describes the link itself, so links can be told apart. For an accepted link the stat
      // below refills st from its target, which the plain-file test then reads.
      if (lstat(path.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        // A link is served only when it ends at a plain file of the same folder.
        const std::string target = real_path(path);
        if (target.empty() || !inside(target, folder) || stat(target.c_str(), &st) != 0) continue;
      }
      if (!S_ISREG(st.st_mode)) continue;
      const std::string name = e->d_name;
      bool taken = false;
      // A file of an earlier folder hides one of the same name in a later folder.
      for (const TextEntry& t : out) taken = taken || t.name == name;
      if (!taken) out.push_back(TextEntry{name, path});
      if (out.size() >= kMaxTexts) break;
    }
    closedir(dir);
  }
  std::sort(out.begin(), out.end(), [](const TextEntry& a, const TextEntry& b) { return a.name < b.name; });
  // What zephran text makes is asked once.
  if (!text_program_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!made_listed_) {
      std::string listing, error;
      if (run_program(text_program_, {"text", "list"}, 1 << 20, kMakeSeconds, listing, error))
        made_ = parse_text_list(listing);
      // Set after a failed run too, so the program is not asked again and the list then has no
      // made texts.
      made_listed_ = true;
    }
    for (const std::string& what : made_) out.push_back(TextEntry{kMadePrefix + what, ""});
  }
  return out;
}

std::shared_ptr<const SourceText> Library::text(const std::string& name, int& status, std::string& error) {
  // status is set ahead to the answer for a failure in the next step: 404 for an unknown name, 403
  // for a file that cannot be opened or lies outside, 413 for size, 422 for content, and 200 at
  // the end.
  status = 404;
  const std::vector<TextEntry> entries = list();
  const TextEntry* entry = nullptr;
  for (const TextEntry& t : entries) {
    if (t.name == name && entry == nullptr) entry = &t;
  }
  if (entry == nullptr) {
    error = "there is no text named \"" + name + "\" (the texts are listed by /api/texts)";
    return nullptr;
  }
  if (entry->path.empty()) return made_text(name, status, error);
  // Opened through its real path, never following a link again, and never
  // waiting on a FIFO or a device that took the file's place.
  const std::string real = real_path(entry->path);
  bool in_folder = false;
  for (const std::string& f : folders_) in_folder = in_folder || inside(real, f);
  status = 403;
  if (real.empty() || !in_folder) {
    error = "the text \"" + name + "\" lies outside the text folders";
    return nullptr;
  }
  // O_NONBLOCK lets the open of a FIFO return at once, so the check below can refuse it.
  // O_NOFOLLOW fails if the last part of the path has become a link. O_CLOEXEC keeps the
  // descriptor out of a text program started by another request.
  const int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "the text \"" + name + "\" cannot be read: " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  // fstat asks about the file that was opened, whatever the path names by now. Its size and time
  // also decide whether the cached text is still current.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "\"" + name + "\" is not a plain file";
    return nullptr;
  }
  status = 413;
  if (static_cast<uint64_t>(st.st_size) > kMaxTextBytes) {
    close(fd);
    error = "the text \"" + name + "\" is larger than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = texts_.find(real);
    if (it != texts_.end() && it->second.mtime == st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec &&
        it->second.size == static_cast<uint64_t>(st.st_size)) {
      close(fd);
      status = 200;
      return it->second.text;
    }
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  auto t = std::make_shared<SourceText>();
  t->name = name;
  t->path = real;
  status = 422;
  if (!parse_text(bytes, *t, error)) {
    error = "\"" + name + "\": " + error;
    return nullptr;
  }
  status = 200;
  std::lock_guard<std::mutex> lock(mutex_);
  Cached& c = texts_[real];
  c.mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  c.size = static_cast<uint64_t>(st.st_size);
  // A text read again drops what was valued from its old lines.
  if (c.text != nullptr) {
    for (auto it = valued_.begin(); it != valued_.end();) {
      // Valued texts are keyed by the address of their source, so those of the text being replaced
      // are found by its pointer. They leave the map and the order list together.
      if (it->first.first == c.text.get()) {
        valued_order_.erase(std::remove(valued_order_.begin(), valued_order_.end(), it->first), valued_order_.end());
        it = valued_.erase(it);
      } else {
        ++it;
      }
    }
  }
  c.text = t;
  return t;
}

std::shared_ptr<const SourceText> Library::made_already(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = texts_.find(name);
  return it != texts_.end() ? it->second.text : nullptr;
}

std::shared_ptr<const SourceText> Library::made_text(const std::string& name, int& status, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = texts_.find(name);
    if (it != texts_.end()) {
      status = 200;
      return it->second.text;
    }
  }
  // One text made at a time: a second request for it waits and takes it.
  std::lock_guard<std::mutex> making(making_);
  {
    // Looked up again because the request that held making_ before may have made this very text.
    // making_ is taken before mutex_, and mutex_ is free while the program runs, so texts already
    // made can still be handed out.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = texts_.find(name);
    if (it != texts_.end()) {
      status = 200;
      return it->second.text;
    }
  }
  std::string bytes;
  status = 422;
  if (!run_program(text_program_, {"text", name.substr(std::strlen(kMadePrefix)), "--labels"}, kMaxTextBytes,
                   kMakeSeconds, bytes, error)) {
    error = "\"" + name + "\": " + error;
    return nullptr;
  }
  auto t = std::make_shared<SourceText>();
  t->name = name;
  t->path = name;
  if (!parse_text(bytes, *t, error)) {
    error = "\"" + name + "\": " + error;
    return nullptr;
  }
  status = 200;
  std::lock_guard<std::mutex> lock(mutex_);
  // mtime and size stay 0 and are not consulted for a made text, which is kept as long as the
  // Library. File keys are absolute paths, so a name that begins with the prefix cannot clash with
  // one.
  texts_[name].text = t;
  return t;
}

std::shared_ptr<const MethodText> Library::valued(const std::shared_ptr<const SourceText>& text, const Method& m) {
  // The stored MethodText holds its source, so the address in the key cannot pass to another text
  // while the entry exists.
  const auto key = std::make_pair(text.get(), &m);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = valued_.find(key);
    if (it != valued_.end()) return it->second;
  }
  auto v = std::make_shared<MethodText>();
  v->source = text;
  v->method = &m;
  // Each chunk converted alone, so that a word's codes map back to the
  // chunk of the line it was read from.
  std::vector<uint32_t> chunk_code_begin(text->chunks.size()), chunk_code_end(text->chunks.size());
  v->coded.resize(text->lines.size());
  for (uint32_t line = 0; line < text->lines.size(); ++line) {
    const std::string& l = text->lines[line];
    std::string& out = v->coded[line];
    size_t at = 0;
    for (uint32_t c = text->line_chunk[line]; c < text->line_chunk[line + 1]; ++c) {
      const Chunk& ch = text->chunks[c];
      out.append(l, at, ch.begin - at);
      // Positions in out count codes, not UTF-8 bytes. A chunk of two two-byte letters at bytes 0
      // to 4 runs from 0 to 2 here when each letter becomes one code.
      chunk_code_begin[c] = static_cast<uint32_t>(out.size());
      text::Utf8Conversion conv = text::convert_utf8(l.data() + ch.begin, ch.end - ch.begin, m.charset);
      if (conv.converted) out += conv.bytes;
      else out.append(l, ch.begin, ch.end - ch.begin);
      chunk_code_end[c] = static_cast<uint32_t>(out.size());
      at = ch.end;
    }
    out.append(l, at, std::string::npos);
    for (char& c : out) {
      if (c == '\t') c = ' ';
    }
  }
  std::vector<std::string_view> lines(v->coded.begin(), v->coded.end());
  std::vector<std::string_view> refs(text->refs.begin(), text->refs.end());
  v->valued = engine::value_lines(lines, m.table, text->labelled ? &refs : nullptr);
  v->word_chunk.resize(v->valued.words.size());
  uint32_t c = 0;
  for (size_t w = 0; w < v->valued.words.size(); ++w) {
    const engine::Word& word = v->valued.words[w];
    // c moves forward and never back, which counts on words coming in text order. With chunks
    // ending at codes 2 and 4 of a line, a word at column 3 passes the first (2 <= 3) and stays at
    // the second (4 > 3).
    while (c + 1 < text->chunks.size() &&
           (text->chunks[c].line < word.line || (text->chunks[c].line == word.line && chunk_code_end[c] <= word.column)))
      ++c;
    v->word_chunk[w] = c;
  }
  for (engine::Scope s : {engine::Scope::across, engine::Scope::verse, engine::Scope::verses})
    v->runs[static_cast<int>(s)] = engine::make_runs(v->valued, s);
  std::lock_guard<std::mutex> lock(mutex_);
  // If another request valued the same text meanwhile, emplace keeps that result and both callers
  // share it. A new key goes to the back of the order, so the trimming below does not drop the
  // entry it points at.
  auto [it, made] = valued_.emplace(key, v);
  if (made) {
    valued_order_.push_back(key);
    // At most this many texts are kept valued; the oldest goes first.
    constexpr size_t kKept = 48;
    while (valued_order_.size() > kKept) {
      valued_.erase(valued_order_.front());
      valued_order_.erase(valued_order_.begin());
    }
  }
  return it->second;
}

std::shared_ptr<const std::vector<uint64_t>> Library::counts(const std::shared_ptr<const MethodText>& text,
                                                             engine::Scope s, uint64_t first, uint64_t last) {
  const CountKey key{text.get(), static_cast<int>(s), first, last};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find(key);
    // The key holds a bare address, which a later MethodText may be given once the first is gone.
    // The weak pointer then no longer locks to this text, and the counts are made anew.
    if (it != counts_.end() && it->second.text.lock() == text) return it->second.counts;
  }
  auto made = std::make_shared<std::vector<uint64_t>>(last - first + 1, 0);
  engine::count_phrases(text->runs_of(s), first, last, made->data());
  std::lock_guard<std::mutex> lock(mutex_);
  // A stale entry under the same key is overwritten and keeps its place in the order, so no key is
  // listed twice.
  if (counts_.find(key) == counts_.end()) counts_order_.push_back(key);
  counts_[key] = Counted{text, made};
  // At most a range's counts (800 KB) times this many are kept.
  constexpr size_t kKept = 32;
  while (counts_order_.size() > kKept) {
    counts_.erase(counts_order_.front());
    counts_order_.erase(counts_order_.begin());
  }
  return made;
}

}  // namespace server
