// zephran search --significance N: the front end of the engine's
// significance check. Each text is read into a buffer of its own as the
// phrase search reads it, cut into valued words under the values in use, and
// handed to engine::run_significance with the options; its rows are written
// as text (tab-separated), csv or json, one a value and method.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_internal.h"
#include "engine/cypher/value_sets.h"
#include "engine/letters.h"
#include "engine/significance.h"
#include "engine/valued_text.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"

namespace batch {

namespace {

engine::NullModel model_of(const std::string& name) {
  if (name == "letters") return engine::NullModel::letters;
  if (name == "verses") return engine::NullModel::verses;
  if (name == "words-in-verse") return engine::NullModel::words_in_verse;
  return engine::NullModel::words;
}

engine::Correction correction_of(const std::string& name) {
  if (name == "bonferroni") return engine::Correction::bonferroni;
  if (name == "none") return engine::Correction::none;
  return engine::Correction::bh;
}

// The methods a run searches: the one whose values are in the session's
// tables, or each method --values names (a list, or one the tables do not
// hold), with its own letter table in the character set that holds its
// letters. The engine corrects over all of them.
struct Method {
  std::string name;
  engine::LetterTable table;
  core::Charset charset = core::Charset::latin;
};

std::vector<Method> methods_of(const Options& o, const Session& s) {
  if (!needs_methods_path(o)) {
    Method m;
    m.name = !o.value_set.empty() ? o.value_set : "cypher " + std::to_string(s.cypher_number);
    m.table = engine::letters_from_cypher(s.values.char_value, s.values.word_char);
    m.charset = s.charset;
    return {m};
  }
  std::vector<Method> methods;
  for (const cypher::ValueSet& set : o.methods) {
    Method m;
    m.name = set.name;
    m.charset = charset_for(o, set);
    m.table = cypher::letters_of_set(set, m.charset, o.hyphen);
    methods.push_back(std::move(m));
  }
  return methods;
}

// The text's stored lines in one character set: read into a buffer of its
// own in that set and kept, so that methods of several scripts each see the
// text in their own.
struct CharsetLines {
  core::Charset charset;
  HeldText text;                       // its labels: the references, a stored line each
  std::vector<std::string_view> lines;
  std::vector<std::string_view> refs;  // the same for the engine, a line each from 0
};

// The lines of a text in a buffer, as it stores them.
std::vector<std::string_view> buffer_lines(const text::TextBuffer& b) {
  std::vector<std::string_view> lines;
  for (int32_t line = 1; line < b.line_count; ++line) lines.emplace_back(b.text_lines[line]);
  return lines;
}

// A line of the file too long to be stored whole is stored in pieces, and
// its words are cut piece by piece as the phrase search cuts them; it is
// still one verse.
void join_long_lines(engine::ValuedText& text, const std::vector<uint32_t>& file_lines) {
  std::vector<engine::Verse> joined;
  uint32_t last_line = 0;
  for (engine::Verse& v : text.verses) {
    const uint32_t line = file_line(file_lines, static_cast<int32_t>(v.line) + 1);
    if (!joined.empty() && line == last_line) {
      joined.back().end_word = v.end_word;
      continue;
    }
    last_line = line;
    joined.push_back(std::move(v));
  }
  text.verses = std::move(joined);
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

std::string probability(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

struct ProgressLine {
  Progress* progress;
  std::string name;
};

void show_progress(void* context, uint64_t done, uint64_t total) {
  auto* p = static_cast<ProgressLine*>(context);
  p->progress->show("zephran search: " + p->name + ": copy " + std::to_string(done) + " of " + std::to_string(total));
}

}  // namespace

int run_significance(const Options& o, Session& s) {
  Output out;
  if (!out.open(o)) return kFileError;
  Progress progress(true);
  const engine::NullModel model = model_of(o.shuffle);
  const engine::Correction correction = correction_of(o.correction);
  const std::vector<Method> methods = methods_of(o, s);
  // Honest before it starts: with N copies the empirical p is never below
  // 1/(N+1), which over the range may be too large for the correction.
  const uint64_t tests = uint64_t{o.last_value - o.first_value + 1} * methods.size();
  const uint64_t needed = engine::copies_needed(tests, o.alpha, correction);
  if (o.shuffles < needed) {
    char alpha[32];
    std::snprintf(alpha, sizeof alpha, "%g", o.alpha);
    const std::string copies = "With " + std::to_string(o.shuffles) + " copies the empirical p is at least 1/" +
                               std::to_string(uint64_t{o.shuffles} + 1) + ": ";
    const std::string takes = std::to_string(needed) + " copies (the fitted p can still pass)";
    if (correction == engine::Correction::bh) {
      const uint64_t together = engine::values_needed_together(tests, o.shuffles, o.alpha);
      fail(o, copies + "Benjamini-Hochberg at " + alpha + " passes a value of the " + std::to_string(tests) +
                  " by it only when " + std::to_string(together) + " or more share it; one alone takes " + takes);
    } else if (correction == engine::Correction::bonferroni) {
      fail(o, copies + "no value of the " + std::to_string(tests) + " can pass Bonferroni at " + alpha +
                  " by it; that takes " + takes);
    } else {
      fail(o, copies + "no value can reach alpha " + alpha + " by it; that takes " + takes);
    }
  }
  const char sep = o.format == Format::csv ? ',' : '\t';
  const std::string adjusted_name = std::string("p_") + engine::correction_name(correction);
  std::string all;
  if (o.format == Format::json) {
    all = "[\n";
  } else {
    const char* columns[] = {"file", "value", "hits", "mean", "sd", "p", adjusted_name.c_str(), "p_fit", "fit",
                             "passes", "method", "shuffle"};
    for (const char* column : columns) {
      if (column != columns[0]) all += sep;
      all += column;
    }
    all += '\n';
  }
  size_t records = 0;
  std::string bytes;
  for (const std::string& path : o.inputs) {
    if (!read_text(o, path, bytes)) return kFileError;
    const std::string name = display_name(path);
    // The text in each character set its methods need, the first one's
    // count of characters it does not hold told as a search tells it.
    // Each in a buffer of its own, its lines read where they are stored.
    std::vector<std::unique_ptr<CharsetLines>> sets;
    sets.reserve(methods.size());
    for (const Method& m : methods) {
      bool have = false;
      for (const auto& set : sets) have = have || set->charset == m.charset;
      if (have) continue;
      uint32_t unheld = 0;
      auto set = std::make_unique<CharsetLines>();
      HeldText& t = set->text;
      if (!load_text(bytes, m.charset, s.values, t.buffer, t.file_lines, &unheld, &t.labels)) {
        fail(o, name + ": Not enough memory for the text");
        return kFileError;
      }
      if (sets.empty()) tell_unheld(o, m.charset, name, unheld);
      set->charset = m.charset;
      set->lines = buffer_lines(t.buffer);
      if (t.labels.labelled) {
        for (size_t line = 1; line <= set->lines.size(); ++line)
          set->refs.emplace_back(line < t.labels.refs.size() ? std::string_view(t.labels.refs[line]) : std::string_view());
      }
      sets.push_back(std::move(set));
    }
    auto set_of = [&](core::Charset cs) -> const CharsetLines& {
      for (const auto& set : sets)
        if (set->charset == cs) return *set;
      return *sets.front();
    };
    std::vector<engine::ValuedText> texts;
    texts.reserve(methods.size());
    engine::SignificanceRequest q;
    std::string left_out;
    for (const Method& m : methods) {
      const CharsetLines& set = set_of(m.charset);
      const std::vector<std::string_view>& lines = set.lines;
      texts.push_back(engine::value_lines(lines, m.table, set.text.labels.labelled ? &set.refs : nullptr));
      join_long_lines(texts.back(), set.text.file_lines);
      if (texts.back().words.empty()) {
        // Among several methods one of another script is left out, and
        // said; a text no method values is an error.
        if (methods.size() == 1) {
          fail(o, name + ": No valued words under " + m.name);
          return kFileError;
        }
        left_out += (left_out.empty() ? "" : ", ") + m.name;
        texts.pop_back();
        continue;
      }
      q.methods.push_back(engine::MethodText{m.name, &texts.back(), &m.table, &lines});
    }
    if (!left_out.empty()) fail(o, name + ": No valued words under " + left_out + ": left out");
    if (q.methods.empty()) return kFileError;
    // A text without labels has a verse a line, and the report says so.
    std::string shuffle = engine::null_model_name(model);
    const bool by_verse = model == engine::NullModel::verses || model == engine::NullModel::words_in_verse;
    if (by_verse && !texts.front().labelled) {
      shuffle = model == engine::NullModel::verses ? "lines" : "words-in-line";
      fail(o, name + " has no verse labels: each line is shuffled as a verse");
    }
    q.scope = engine::Scope::across;
    q.model = model;
    q.first = o.first_value;
    q.last = o.last_value;
    q.copies = o.shuffles;
    q.seed = o.seed;
    q.alpha = o.alpha;
    q.correction = correction;
    q.threads = o.threads;
    ProgressLine line{&progress, name};
    if (progress.on) {
      q.progress = show_progress;
      q.progress_context = &line;
    }
    const engine::SignificanceResult result = engine::run_significance(q);
    if (result.end != engine::RunEnd::done) {
      fail(o, name + ": " + (result.error.empty() ? std::string("stopped") : result.error));
      return kFileError;
    }
    const std::string name_utf8 = name_as_utf8(name);
    for (const engine::ValueRow& r : result.rows) {
      const std::string& method = q.methods[r.method].name;
      const std::string p_fit = engine::has_tail(r.fit) ? probability(r.p_fit) : "";
      if (o.format == Format::json) {
        all += records++ == 0 ? "{\"file\": " : ",\n{\"file\": ";
        append_json_string(all, name_utf8);
        all += ", \"value\": " + std::to_string(r.value) + ", \"hits\": " + std::to_string(r.observed) +
               ", \"mean\": " + number(r.mean) + ", \"sd\": " + number(r.sd) +
               ", \"p\": " + probability(r.p_empirical) +
               ", \"" + adjusted_name + "\": " + probability(r.p_adjusted) +
               ", \"p_fit\": " + (p_fit.empty() ? std::string("null") : p_fit) + ", \"fit\": \"" +
               engine::fit_name(r.fit) + "\", \"passes\": " + (r.passes ? "true" : "false") + ", \"method\": ";
        append_json_string(all, method);
        all += ", \"shuffle\": \"" + shuffle + "\"}";
        continue;
      }
      if (o.format == Format::csv) append_csv_field(all, name_utf8);
      else all += name;
      all += sep + std::to_string(r.value) + sep + std::to_string(r.observed) + sep + number(r.mean) + sep +
             number(r.sd) + sep + probability(r.p_empirical) + sep + probability(r.p_adjusted) + sep +
             (o.format == Format::text && p_fit.empty() ? "-" : p_fit) + sep + engine::fit_name(r.fit) + sep +
             (r.passes ? "yes" : "no") + sep;
      if (o.format == Format::csv) append_csv_field(all, method);
      else all += method;
      all += sep + shuffle + '\n';
    }
  }
  progress.done();
  if (o.format == Format::json) all += records > 0 ? "\n]\n" : "]\n";
  if (!out.write(o, all)) return kFileError;
  return out.commit(o) ? 0 : kFileError;
}

}  // namespace batch
