// The phrase walk's output on the command line: the phrase report built
// straight into the output's buffer, or a csv or json record a phrase.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/batch_internal.h"
#include "search/phrase_walk.h"
#include "search/report_text.h"

namespace batch {

class PhraseOutput : public search::WalkOutput {
 public:
  PhraseOutput(const Options& options, Output& output, Progress& progress);
  // The text now in the buffer, and the name its report gives it.
  void start_text(const std::string& name);
  // Everything of the text in the buffer handed to the output; false once a
  // write failed.
  bool finish_text();
  bool write_phrase(uint16_t value, uint16_t found, bool header, const search::Place& first,
                    const search::Place& last) override;
  int poll(const search::WalkView& view, bool& values_changed) override;
  void next_value(const search::WalkView& view) override;
  uint64_t records() const { return records_; }

 private:
  bool write_record(uint16_t value, const search::Place& first, const search::Place& last);
  bool format_pending();

  // A phrase of the report waiting to be written. The report's entries are
  // made by several threads at a time, a batch of phrases each, and written
  // in their order.
  struct Pending {
    search::Place first, last;
    uint16_t value, found;
    bool header;
  };
  std::vector<Pending> pending_;
  // A thread's entries: room kept from batch to batch, never cleared (every
  // byte is written before it is read).
  struct Slice {
    std::unique_ptr<char[]> bytes;
    size_t room = 0, used = 0;
  };
  std::vector<Slice> slices_;
  unsigned threads_ = 1;

  const Options& o_;
  Output& out_;
  Progress& progress_;
  std::string name_;
  search::TextView view_;
  size_t longest_row_ = 0;
  bool utf8_ = false;  // the text came from UTF-8: so does its report
  std::string record_;
  uint64_t phrases_ = 0;
  uint64_t records_ = 0;
  bool failed_ = false;
};

}  // namespace batch
