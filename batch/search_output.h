// The phrase walk's output on the command line: the phrase report, made
// piece by piece behind the walk, or a csv or json record a phrase.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_internal.h"
#include "engine/valued_text.h"
#include "engine/search/entry_batch.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_pipeline.h"
#include "engine/search/report_text.h"

namespace batch {

// The report pipeline's sink on the command line: the output, written
// behind. A failure is shown once and kept.
class OutputSink final : public search::ReportSink {
 public:
  OutputSink(const Options& o, Output& out) : o_(o), out_(out) {}
  bool put(const char* bytes, size_t n, uint32_t phrases) override;
  bool put_behind(std::vector<search::PieceStretch> piece, uint32_t phrases) override;
  bool wait(size_t most) override;
  bool failed() const { return failed_; }

 private:
  const Options& o_;
  Output& out_;
  bool failed_ = false;
};

class PhraseOutput : public search::WalkOutput {
 public:
  PhraseOutput(const Options& options, const Session& session, Output& output, Progress& progress);
  ~PhraseOutput() override;
  PhraseOutput(const PhraseOutput&) = delete;
  PhraseOutput& operator=(const PhraseOutput&) = delete;
  // The text searched next (read from text_bytes bytes), under the
  // session's values, and the name its report gives it; labelled: its
  // labels are the records' references.
  void start_text(const std::string& name, const HeldText& text, size_t text_bytes, bool labelled = false);
  // Everything of the text handed to the output; false once a write failed.
  bool finish_text();
  bool write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                    const search::Place& last) override;
  bool takes_phrase_runs() const override { return o_.format == Format::phr; }
  bool write_phrase_run(uint16_t value, uint16_t found, bool header, const search::Place* places,
                        const search::PhraseSpan* spans, size_t n) override;
  int poll(const search::WalkView& view, bool& values_changed) override;
  void next_value(const search::WalkView& view) override;
  uint64_t records() const { return records_; }

 private:
  bool write_record(uint16_t value, const search::Place& first, const search::Place& last);
  std::string ref_utf8(int32_t row) const;
  const HeldText* text_ = nullptr;      // the text being searched
  const TextLabels* labels_ = nullptr;  // the text's references, when it is labelled
 public:
  // csv records carry ref and end_ref (some input is labelled).
  bool csv_refs = false;
  // The records written before (of earlier texts), for the json separators.
  void set_records(uint64_t n) { records_ = n; }

 private:
  // The phrase report: the entries of the phrases found are listed, then
  // made behind the walk by the helper threads, each part of a piece into a
  // buffer of its own, and written behind from there (the parts one after
  // the other) while later pieces are made. A text read from UTF-8 has
  // each part of a piece turned into UTF-8 by the thread that made it.
  OutputSink sink_;
  search::PartsReport report_;
  text::Utf8Table utf8_table_;
  std::string value_set_;  // the value set the headers name, when there is one

  const Options& o_;
  const Session& session_;
  Output& out_;
  Progress& progress_;
  std::string name_;
  std::string record_;
  uint64_t phrases_ = 0;  // of csv and json records
  uint64_t records_ = 0;
  bool failed_ = false;
};

// The stored lines of a held text (the ending empty one left out) and their
// valued words under the session's values, as the phrase walk steps them.
struct EngineText {
  std::vector<std::string_view> lines;
  engine::ValuedText text;
};
void value_buffer(const Session& s, const HeldText& t, EngineText& e);
// Whether the phrase walk would find the engine's phrases: no word counts
// below 0 and no row ends inside a word.
bool walk_matches_engine(const Session& s, const HeldText& t, const EngineText& e);
// The csv or json records of the text's phrases, from the engine's finder
// under o.scope; records counts them across texts.
bool write_engine_records(const Options& o, const Session& s, Output& out, const HeldText& t, const EngineText& e,
                          const std::string& name, bool csv_refs, uint64_t& records, Progress& progress);
// The phrase report's entries of the text's phrases under o.scope.
bool write_engine_entries(const Options& o, PhraseOutput& report, const HeldText& t, const EngineText& e);

}  // namespace batch
