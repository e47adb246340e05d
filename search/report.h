// The phrase report's text, and the writer that hands it to the printer or
// to a ".PHR" file while keeping the status panel and the pause prompt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "platform/platform.h"
#include "engine/search/entry_batch.h"
#include "engine/search/phrase_walk.h"
#include "engine/search/report_pipeline.h"
#include "engine/search/report_text.h"
#include "engine/text/charset.h"
#include "engine/text/text_buffer.h"

namespace ui {
struct SavedRegion;
}

namespace search {

// Where a report goes: the printer, or appended to a file.
struct ReportTarget {
  bool printer = false;
  std::string path;  // the file's DOS path
};

// The writer of one search run. File output is collected in a buffer and
// appended to the file in large pieces: the first phrase at once (so that a
// file that cannot be written is found at the first phrase), then whenever
// the buffer is full. With room for two buffers, a full one is written
// behind while the next one fills, and a failure of that piece is found
// when the next one is handed over (or at the close); its phrases are never
// counted. The file stays open between pieces and is closed before every
// wait (the pause box, a problem box) and at the end, so that whatever was
// found is in it then. The file's contents are what appending each piece on
// its own would give. The printer gets the same pieces, with its own line
// ends, and also whenever the panel is drawn.
class ReportWriter : public WalkOutput, private ReportSink {
 public:
  explicit ReportWriter(const ReportTarget& target, bool show_panel = true);
  ~ReportWriter() override;
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  bool write_phrase(uint16_t value, uint16_t found, bool header, const Place& first,
                    const Place& last) override;
  // A file's report takes the phrases found from the word chain a run at a
  // time. The runs listed point into the chain: the walk must be given a
  // chain to keep (the workbench's walk_phrases does), which holds them
  // until finish, as nothing after the walk asks the pool for room before
  // they are made. Everything listed is made in the look at the user before
  // a pause, where the values, and with them the chain, can change.
  bool takes_phrase_runs() const override { return !target_.printer; }
  bool write_phrase_run(uint16_t value, uint16_t found, bool header, const Place* places, const PhraseSpan* spans,
                        size_t n) override;
  int poll(const WalkView& view, bool& values_changed) override;
  void next_value(const WalkView& view) override;
  void long_sum(bool begins) override;

  // Hands over whatever is still buffered, and with close closes the file
  // so that everything is in it; false (after the error box) when the file
  // did not take it.
  bool flush(bool close);
  // The end of the run: flush, and for the printer the end of printing.
  bool finish();
  // Shows the panel's fields for the view now.
  void show(const WalkView& view);
  // What the panel showed last.
  const WalkView& last_view() const { return view_; }
  // Phrases handed over without failure.
  uint32_t written() const { return written_; }

 private:
  // The pipeline's sink: the file or the printer.
  bool put(const char* bytes, size_t n, uint32_t phrases) override;
  bool put_behind(std::vector<PieceStretch> piece, uint32_t phrases) override;
  bool put_buffer(std::unique_ptr<char[]>& bytes, size_t room, size_t n, uint32_t phrases, bool& taken) override;
  bool wait(size_t most) override;
  bool puts_as_made() const override { return !target_.printer; }

  void show_phrase(uint16_t value, uint16_t found, const Place& first, const Place& last);
  bool note_printed_phrase(uint16_t value, uint16_t found, const Place& first, const Place& last);
  static void before_printer_problem(void* writer);
  static int printer_pause(void* writer);
  bool open_file();
  bool written_or_closed(bool ok);
  bool append_to_file(const char* bytes, size_t n);
  bool settle_writes();
  bool close_file();
  bool tables_changed();
  void find_first_words();
  void want_first_words();
  void want_longest_row();

  ReportTarget target_;
  bool show_panel_;
  // The file's line ends are CR LF, as a text-mode stream writes them; the
  // printer's follow its line feed option (LF CR, or CR alone).
  LineEnd eol_ = LineEnd::crlf;
  // The report's pieces: the entries of the phrases found are listed, then
  // made into a buffer, and the buffer is appended to the file or printed.
  // With two buffers, a piece is made behind the walk while the piece
  // before it is written behind (the printer's port holds it itself), and
  // the next is listed.
  ReportPipeline pipeline_;
  size_t buffer_limit_ = 0;
  uint64_t listed_total_ = 0;  // phrases handed to the writer
  size_t longest_row_ = 0;     // 0 until want_longest_row finds it
  std::vector<int16_t> first_word_;  // the text's first_word when there was room for it
  size_t first_word_counted_ = 0;    // its bytes counted against the pool
  bool first_words_wanted_ = false;  // want_first_words has asked for them
  size_t counted_ = 0;       // bytes of the buffers counted against the pool
  platform::Stream* stream_ = nullptr;  // open from the first piece to the next wait
  uint32_t in_flight_ = 0;    // phrases in the piece written behind
  uint32_t unconfirmed_ = 0;  // phrases written since the file was last closed
  uint32_t written_ = 0;
  bool first_flushed_ = false;
  // The pause a key asked for while the printer was slow was answered: the
  // tables may have changed in it (a hot key), which the next look tells.
  bool printer_paused_ = false;
  WalkView view_;
  uint32_t shown_at_ = 0;
  bool view_unshown_ = false;  // view_ holds a printed phrase the panel does not show yet
  uint32_t printed_phrases_ = 0;
  std::string header_text_;
  uint32_t looked_at_ = 0;
  bool looked_ = false;
  uint64_t looks_ = 0;
  ui::SavedRegion* calculating_ = nullptr;  // the screen under the "Calculating..." notice
  uint16_t value_table_[256];
  uint16_t word_table_[256];
  // A text read from UTF-8 gets its report file in UTF-8: each piece is
  // turned into UTF-8 as it goes to the file.
  bool utf8_ = false;
  core::Charset charset_ = core::Charset::latin;
  text::Utf8Table utf8_table_;
};

}  // namespace search
