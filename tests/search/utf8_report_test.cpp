// The phrase report of a text read from UTF-8 is written in UTF-8: the same
// report as for the text given in code page 862, each Hebrew letter in
// UTF-8, across the pieces a long report is written in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "search/search.h"
#include "search_fixture.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "ui/keys.h"

namespace {

using search_testing::SearchSession;
namespace key = ui::key;

// Alef = 1, bet = 2, gimel = 3 (codes 128-130 of page 862), the rest 0.
struct HebrewSession : SearchSession {
  HebrewSession() {
    core::options().charset = core::Charset::hebrew;
    for (int i = 0; i < 3; ++i) {
      text::values().char_value[128 + i] = static_cast<uint16_t>(i + 1);
      text::values().word_char[128 + i] = static_cast<uint16_t>(i + 1);
    }
  }
  ~HebrewSession() { core::options().charset = core::Charset::latin; }
};

std::vector<int> to_file(const std::string& name) {
  std::vector<int> keys{key::DOWN, key::ENTER};
  for (char c : name) keys.push_back(static_cast<unsigned char>(c));
  keys.push_back(key::ENTER);
  keys.push_back(key::ENTER);
  return keys;
}

std::string report_of(const std::string& file_bytes) {
  HebrewSession s;
  s.load(file_bytes);
  platform::headless_push_keys(to_file("OUT"));
  try {
    EXPECT_GT(search::phrase_search(1, 4), 0);
  } catch (const platform::ScriptExhausted&) {
    ADD_FAILURE() << testing_support::screen_dump();
  }
  EXPECT_EQ(platform::headless_keys_left(), 0u);
  return s.read_file("PHR/OUT.PHR");
}

// Code page 862 bytes to UTF-8, by the character set's table.
std::string utf8_of(const std::string& codes) {
  std::string out;
  text::append_utf8(out, codes.data(), codes.size(), core::Charset::hebrew);
  return out;
}

TEST(Utf8PhraseReport, SameReportAsTheCodePageTextInUtf8) {
  struct Case {
    const char* name;
    int lines;
  };
  // One short report, and one long enough to go to the file in many pieces.
  for (const Case& c : {Case{"a few lines", 3}, Case{"many pieces", 6000}}) {
    SCOPED_TRACE(c.name);
    std::string utf8_text, code_page_text;
    for (int i = 0; i < c.lines; ++i) {
      // Pointed alef, bet, gimel with a maqaf, and the same in page 862
      // (the maqaf in the cell it is given there).
      utf8_text += "\xD7\x90\xD6\xB8 \xD7\x91\xD6\xBC\xD6\xB5\xD6\xBE\xD7\x92 \xD7\x90 \xD7\x91\r\n";
      code_page_text += "\x80 \x81\x9E\x82 \x80 \x81\r\n";
    }
    const std::string from_code_page = report_of(code_page_text);
    ASSERT_NE(from_code_page.find("\x80"), std::string::npos);
    if (c.lines > 100) {
      ASSERT_GT(from_code_page.size(), size_t{2} << 20);
    }
    EXPECT_TRUE(report_of(utf8_text) == utf8_of(from_code_page)) << c.name;
  }
}

// The status panel shows the phrase as Block View shows its row: a Hebrew
// word reads from the right, not in the order it is stored.
TEST(Utf8PhraseReport, StatusPanelShowsTheHebrewPhraseFromTheRight) {
  HebrewSession s;
  s.load("\x80\x81\x82\r\n");  // alef bet gimel, worth 6
  platform::headless_push_keys(to_file("OUT"));
  EXPECT_GT(search::phrase_search(6, 6), 0);
  const std::string field = testing_support::cells_text(15, 32, 32);
  EXPECT_NE(field.find("\x82\x81\x80"), std::string::npos) << testing_support::screen_dump();
  EXPECT_EQ(field.find("\x80\x81\x82"), std::string::npos) << testing_support::screen_dump();
}

}  // namespace
