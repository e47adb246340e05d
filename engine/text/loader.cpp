// The text loader: bytes into stored lines (every code below 32 a blank),
// each cut into rows as it is stored, a UTF-8 text converted into the
// character set on its way, a labelled text's references kept apart.
#include "engine/text/loader.h"

#include <cstring>
#include <string_view>

#include "engine/valued_text.h"
#include "platform/platform.h"

namespace text {

namespace {

// (free pool bytes x 100) / start-up figure below 25: the text must stop.
// The product is taken in 64 bits: the pool is far larger than the 32-bit
// product allows.
bool memory_below_quarter(uint32_t baseline) {
  if (baseline == 0) return false;
  int64_t free_bytes = static_cast<int64_t>(platform::pool_available());
  return free_bytes * 100 / static_cast<int64_t>(baseline) < 25;
}

// Stores n characters as line `counter`, cut into rows when asked; false
// when the text must stop (table.stopped says why).
bool store(TextLoad& load, const char* characters, int n) {
  LineTable& table = load.table;
  const bool line_ends = n > 0 && characters[n - 1] == '\n';
  if (load.split_labels && load.line_start) {
    const std::string_view piece(characters, static_cast<size_t>(n));
    if (load.labelled < 0) load.labelled = engine::labelled_from(piece);
    if (load.labelled == 1) {
      const engine::LabelledLine l = engine::split_label(piece);
      load.ref.assign(l.ref);
      characters = l.text.data();
      n = static_cast<int>(l.text.size());
      table.labelled = true;
    }
  }
  load.line_start = line_ends;
  const uint32_t counter = load.counter;
  if (table.labelled) {
    if (table.refs.size() <= counter) table.refs.resize(counter + 1);
    table.refs[counter] = load.ref;
  }
  if (counter + 1 > load.rules.line_limit) {
    table.stopped = 2;
    return false;
  }
  if (!grow_table(table.lines, table.capacity, counter + 3)) {
    table.stopped = 1;
    return false;
  }
  char* line = store_line(characters, n);
  if (line == nullptr) {
    table.stopped = 1;
    return false;
  }
  if (load.cut_rows) {
    // A labelled line's rows shown in Block View give up the cells of the
    // part of its reference they show.
    int indent = 0;
    if (table.labelled && load.rows.fit) {
      const std::string_view previous =
          counter > 1 && counter - 1 < table.refs.size() ? std::string_view(table.refs[counter - 1]) : "";
      indent = label_indent(shown_label(load.ref, previous).size());
    }
    const int refused = append_rows(load.rows, line, n, counter, false, indent);
    if (refused != 0) {
      platform::pool_free(line);
      table.stopped = refused;
      return false;
    }
  }
  table.lines[counter] = line;
  if (load.file_lines != nullptr) {
    load.file_lines->push_back(load.line_in_file);
    if (line_ends) ++load.line_in_file;
  }
  if (memory_below_quarter(load.rules.memory_baseline)) {
    // The line that crossed the threshold stays in the text.
    ++load.counter;
    table.stopped = 1;
    return false;
  }
  ++load.counter;
  return true;
}

// Splits characters into lines at their line feeds, a line that runs on
// past the end of them waiting in pending for the rest.
void take(TextLoad& load, const char* characters, size_t n) {
  if (load.finished) return;
  auto store_piece = [&load](const char* piece, int length) { return store(load, piece, length); };
  if (!split_lines(characters, n, load.pending, load.pending_length, store_piece)) load.finished = true;
}

// Converts what waits in carry up to a line feed (all of it at the end),
// or, when a line longer than a stored line waits, up to a character's lead
// byte, and takes it.
void take_converted(TextLoad& load, bool at_end) {
  std::string& carry = load.carry;
  size_t cut = at_end ? carry.size() : carry.rfind('\n');
  cut = cut == std::string::npos ? 0 : (at_end ? cut : cut + 1);
  if (cut == 0 && !at_end && carry.size() >= kMaxStoredLine) {
    // A line longer than a stored line: cut before a character's lead byte.
    cut = carry.size();
    while (cut > 0 && (static_cast<uint8_t>(carry[cut - 1]) & 0xC0) == 0x80) --cut;
    if (cut > 0 && static_cast<uint8_t>(carry[cut - 1]) >= 0xC0) --cut;
  }
  if (cut == 0) return;
  Utf8Conversion piece = load.rules.helpers ? convert_utf8_lines(carry.data(), cut, load.rules.set)
                                            : convert_utf8(carry.data(), cut, load.rules.set);
  if (piece.converted) {
    load.table.placeholders += piece.placeholders;
    take(load, piece.bytes.data(), piece.bytes.size());
  } else {
    take(load, carry.data(), cut);
  }
  carry.erase(0, cut);
}

}  // namespace

bool start_load(TextLoad& load, const LoadRules& rules, const ValueTables& tables, bool cut_rows) {
  load.rules = rules;
  load.tables = &tables;
  load.cut_rows = cut_rows;
  load.rows.cap = static_cast<uint32_t>(rules.row_cap);
  load.rows.fit = rules.fit_rows;
  load.rows.tables = &tables;
  load.rows.set = rules.set;
  load.pending = static_cast<char*>(platform::pool_alloc(kMaxStoredLine + 1));
  if (load.pending == nullptr || !grow_table(load.table.lines, load.table.capacity, 12)) {
    load.table.stopped = 1;
    load.finished = true;
    return false;
  }
  return true;
}

void load_bytes(TextLoad& load, const char* bytes, size_t n) {
  if (load.finished) return;
  if (!load.convert) {
    take(load, bytes, n);
    return;
  }
  load.carry.append(bytes, n);
  take_converted(load, false);
}

void finish_lines(TextLoad& load) {
  if (load.finished) return;
  if (load.convert) take_converted(load, true);
  if (!load.finished && load.pending_length > 0) {
    // The last line had no line feed.
    if (!store(load, load.pending, load.pending_length)) load.finished = true;
  }
}

void end_load(TextLoad& load) {
  LineTable& table = load.table;
  const uint32_t counter = load.counter;
  // Its room was kept free by store; only a table that never got created
  // has none.
  if (table.lines == nullptr || counter >= table.capacity) return;
  char* empty = static_cast<char*>(platform::pool_alloc(1));
  if (empty != nullptr) {
    empty[0] = '\0';
    table.lines[counter] = empty;
    table.line_count = counter;
    load.ended = true;
    if (load.cut_rows && append_rows(load.rows, empty, 0, counter, true) != 0) {
      // No room for its row: the last line read becomes the ending line.
      table.lines[counter] = nullptr;
      platform::pool_free(empty);
      table.line_count = counter > 1 ? counter - 1 : 1;
      load.ended = false;
    }
  } else {
    // No byte left for it: the last line read becomes the ending line.
    table.line_count = counter > 1 ? counter - 1 : 1;
    if (counter == 1) table.lines[1] = nullptr;
  }
  if (load.ended && load.file_lines != nullptr) load.file_lines->push_back(load.line_in_file);
}

void close_load(TextLoad& load) {
  platform::pool_free(load.pending);
  load.pending = nullptr;
  load.carry.clear();
  if (load.table.lines != nullptr && load.table.lines[1] == nullptr) {
    // Not even the ending line could be stored.
    free_line_table(load.table);
    load.table.stopped = 1;
  }
}

void install_text(TextLoad& load, TextBuffer& b) {
  LineTable& table = load.table;
  close_rows(load.rows, table.lines, table.line_count);
  b.text_lines = table.lines;
  b.line_capacity = table.capacity;
  b.line_count = static_cast<int32_t>(table.line_count);
  b.rows = load.rows.rows;
  b.row_capacity = load.rows.capacity;
  b.row_limit = static_cast<int32_t>(load.rows.next);
  b.row_cap = load.rules.row_cap;
  b.fit_rows = load.rules.fit_rows;
  b.from_utf8 = table.from_utf8;
  b.labelled = table.labelled;
  b.line_refs = std::move(table.refs);
  if (b.labelled) b.line_refs.resize(static_cast<size_t>(b.line_count) + 1);
  table = LineTable{};
  load.rows = RowTable{};
}

namespace {

// Whether the text of these codes is labelled, from its first line with
// anything but blanks.
bool labelled_codes(const char* bytes, size_t n) {
  const std::string_view all(bytes, n);
  size_t at = 0;
  while (at < n) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = n;
    const int settled = engine::labelled_from(all.substr(at, end - at));
    if (settled >= 0) return settled == 1;
    at = end + 1;
  }
  return false;
}

// Each line without its reference, which goes with every stored line the
// line is cut into.
void take_labelled_lines(TextLoad& load, std::string_view codes) {
  load.labelled = 1;
  load.split_labels = false;
  load.table.labelled = true;
  size_t at = 0;
  while (!load.finished && at < codes.size()) {
    size_t end = codes.find('\n', at);
    const bool fed = end != std::string_view::npos;
    if (!fed) end = codes.size();
    const engine::LabelledLine l = engine::split_label(codes.substr(at, end - at));
    load.ref.assign(l.ref);
    take(load, l.text.data(), l.text.size());
    if (fed) take(load, "\n", 1);
    at = end + 1;
  }
}

}  // namespace

TextLoaded load_text(const char* bytes, size_t n, const LoadRules& rules, const ValueTables& tables, TextBuffer& b,
                     std::vector<uint32_t>* file_lines) {
  TextLoaded result;
  release_text(b);
  remember_word_table(b, tables);
  const Utf8Conversion conversion =
      rules.helpers ? convert_utf8_lines(bytes, n, rules.set) : convert_utf8(bytes, n, rules.set);
  const char* codes = conversion.converted ? conversion.bytes.data() : bytes;
  const size_t length = conversion.converted ? conversion.bytes.size() : n;
  result.placeholders = conversion.placeholders;
  result.labelled = labelled_codes(codes, length);
  if (file_lines != nullptr) file_lines->assign(1, 0);
  TextLoad load;
  load.file_lines = file_lines;
  if (start_load(load, rules, tables, true)) {
    load.table.from_utf8 = conversion.converted;
    if (result.labelled) {
      take_labelled_lines(load, std::string_view(codes, length));
    } else {
      load.split_labels = false;
      take(load, codes, length);
    }
    finish_lines(load);
  }
  end_load(load);
  close_load(load);
  result.complete = load.table.stopped == 0 && load.ended;
  if (!result.complete) {
    free_line_table(load.table);
    platform::pool_free(load.rows.rows);
    return result;
  }
  install_text(load, b);
  return result;
}

}  // namespace text
