// Fuzz target: a dictionary file. Any bytes load into lines (or the box of a
// file too large), the words of the loaded lines collect and sort, and a
// merge of a small text into the file either writes a whole sorted
// dictionary or leaves the user's file exactly as it was.
#include <cstring>
#include <string>

#include "dictionary/dictionary.h"
#include "fuzz_support.h"
#include "engine/text/text_buffer.h"
#include "ui/keys.h"

namespace {

constexpr const char* kDictionary = "C:\\WORDS\\IN.DIC";
constexpr const char* kDictionaryFile = "WORDS/IN.DIC";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::fresh_machine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::put_file(kDictionaryFile, bytes);

  int loaded = 0;
  if (!fuzzing::run_with_keys({}, [&] { loaded = dictionary::load_dictionary(kDictionary); })) return 0;
  fuzzing::require(fuzzing::get_file(kDictionaryFile) == bytes, "dictionary changed by loading it");
  const dictionary::DictionaryState& d = dictionary::dictionary_state();
  if (loaded != 0) {
    fuzzing::require(d.table.lines != nullptr, "dictionary loaded without lines");
    fuzzing::require(d.valued_lines < d.table.line_count, "more valued lines than lines");
    // The words of the loaded lines, both sorts.
    fuzzing::run_with_keys({}, [&] {
      dictionary::WordList list = dictionary::collect_words(d.table.lines, d.table.line_count);
      for (uint32_t i = 0; i < list.count; ++i)
        fuzzing::require(list.entries[i].length >= 1 && list.entries[i].length <= dictionary::kWordLimit,
                         "word longer than the dictionary keeps");
      dictionary::sort_words_alphabetically(list);
      for (uint32_t i = 1; i < list.count; ++i)
        fuzzing::require(dictionary::compare_words(list.entries[i - 1].word, list.entries[i].word) <= 0,
                         "word list out of order");
      dictionary::sort_words_numerically(list);
      dictionary::release_word_list(list);
    });
  }

  // The dictionary printed, and its word lists.
  fuzzing::run_with_keys({ui::key::ENTER}, [] { dictionary::print_dictionary(kDictionary); });
  if (dictionary::dictionary_state().table.lines != nullptr) {
    fuzzing::run_with_keys({ui::key::ENTER, ui::key::ENTER, ui::key::ESC, ui::key::DOWN, ui::key::ENTER}, [] {
      const dictionary::DictionaryState& loaded = dictionary::dictionary_state();
      dictionary::word_list_options(loaded.table.lines, loaded.table.line_count);
    });
  }

  // Merging a text into it.
  char line1[] = "The quick brown fox";
  char line2[] = "jumps over the lazy dog";
  char ending[] = "";
  char* lines[] = {nullptr, line1, line2, ending};
  int merged = -1;
  if (!fuzzing::run_with_keys({ui::key::ENTER, ui::key::ENTER},
                              [&] { merged = dictionary::merge_text_into_dictionary(kDictionary, lines, 3); }))
    return 0;
  const std::string after = fuzzing::get_file(kDictionaryFile);
  if (merged != 0) {
    fuzzing::require(after == bytes, "a merge that failed changed the dictionary");
  } else {
    fuzzing::require(after.find("QUICK") != std::string::npos || after.find("quick") != std::string::npos ||
                         after.find("Quick") != std::string::npos,
                     "a merge that succeeded lost the text's words");
  }
  fuzzing::require(!fuzzing::file_exists("WORDS/DICTWRK.$$$") && !fuzzing::file_exists("ZEPHRAN/DICTWRK.$$$"),
                   "dictionary work file left behind");
  return 0;
}
