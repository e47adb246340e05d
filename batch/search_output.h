// The phrase walk's output on the command line: the phrase report built
// straight into the output's buffer, or a csv or json record a phrase.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_internal.h"
#include "search/phrase_walk.h"
#include "search/report_text.h"

namespace batch {

class PhraseOutput : public search::WalkOutput {
 public:
  PhraseOutput(const Options& options, Output& output, Progress& progress);
  ~PhraseOutput() override;
  PhraseOutput(const PhraseOutput&) = delete;
  PhraseOutput& operator=(const PhraseOutput&) = delete;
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
  // The pending phrases handed to the formatting threads (after the batch
  // before them has been written), while the walk goes on; false once a
  // write failed.
  bool hand_over();
  // Waits for the batch being formatted and writes its entries.
  bool collect();
  void format_part(size_t part, size_t parts);
  void formatter(size_t part);

  // A phrase of the report waiting to be written. The report's entries are
  // made by several threads at a time, a batch of phrases each, while the
  // walk finds the next batch, and written in their order.
  struct Pending {
    search::Place first, last;
    uint16_t value, found;
    bool header;
  };
  std::vector<Pending> pending_;     // filled by the walk
  std::vector<Pending> formatting_;  // read by the formatting threads
  int32_t cypher_number_ = 0;
  // A thread's entries: room kept from batch to batch, never cleared (every
  // byte is written before it is read).
  struct Slice {
    std::unique_ptr<char[]> bytes;
    size_t room = 0, used = 0;
  };
  std::vector<Slice> slices_;
  unsigned threads_ = 1;
  // The formatting threads, started with the first batch and kept to the
  // end. Each batch is a new generation; `parts` of the threads make a
  // slice of it each, `left` counts those not yet done, and the last one
  // writes the slices and sets `written` (and `batch_failed` when a write
  // failed).
  std::vector<std::thread> formatters_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;
  size_t parts_ = 0, left_ = 0;
  bool in_flight_ = false, stopping_ = false, written_ = false, batch_failed_ = false;

  const Options& o_;
  Output& out_;
  Progress& progress_;
  std::string name_;
  search::TextView view_;
  bool utf8_ = false;  // the text came from UTF-8: so does its report
  std::string record_;
  uint64_t phrases_ = 0;
  uint64_t records_ = 0;
  bool failed_ = false;
};

}  // namespace batch
