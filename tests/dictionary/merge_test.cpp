// Merging the working text into a dictionary file: the bytes written, the
// work file, and that every failure leaves the old dictionary whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "dictionary/dictionary.h"
#include "dictionary_fixture.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;

using dictionary_testing::dos_lines;
using dictionary_testing::DictSession;
using testing_support::row_text;

using dictionary_testing::snapshot_shows;
// Tests that read the panel snapshot queue this key directly before the key that dismisses the
// panel; tests that look only at the file can leave it out.
constexpr int F7 = ui::key::F7;

// Each case runs a whole merge in a session of its own and compares the dictionary byte for byte,
// so order, spelling and line ends are all checked at once.
TEST(Merge, WritesTheSortedUnionOfTextAndDictionary) {
  struct Case {
    const char* name;
    std::string dictionary;  // bytes of C:\DIC\WORDS.DIC
    std::string text;
    std::string expected;
  };
  // A dictionary of "\r\n" is one empty line and adds no word. Where words differ only in case,
  // the expected spelling is the one met first, with the text ahead of the dictionary: "b A a"
  // keeps "A", and "apple" in the text replaces "Apple" in the file. The binary case passes its
  // length of 12 because the string holds a zero byte that would otherwise end it; its "zz" is
  // lost because the line does not begin with a word.
  const std::vector<Case> cases = {
      {"new dictionary, equal words in two cases", "\r\n", "b A a\r\n", dos_lines({"A", "b"})},
      {"the text's spelling wins", dos_lines({"Apple", "zebra"}), "apple\r\n", dos_lines({"apple", "zebra"})},
      {"words interleave", dos_lines({"b", "d"}), "e c a\r\n", dos_lines({"a", "b", "c", "d", "e"})},
      {"a line starting with a blank is dropped", dos_lines({" lost", "kept"}), "new\r\n",
       dos_lines({"kept", "new"})},
      {"only a line's leading word counts", dos_lines({"word, and more", "x-ray's end"}), "also\r\n",
       dos_lines({"also", "word", "x-ray's"})},
      {"words worth nothing never enter", "\r\n", "' -- ok ''\r\n", dos_lines({"ok"})},
      {"a hand-edited dictionary out of order", dos_lines({"zeta", "ALPHA", "alpha"}), "beta\r\n",
       dos_lines({"ALPHA", "beta", "zeta"})},
      {"lines ended by a line feed alone", "b\nc\n", "a\r\n", dos_lines({"a", "b", "c"})},
      {"a last line without its line end", "alpha\r\nbet", "cat\r\n", dos_lines({"alpha", "bet", "cat"})},
      {"binary bytes in the dictionary", std::string("\x01\x02zz\x00\xff\r\nok\r\n", 12), "me\r\n",
       dos_lines({"me", "ok"})},
      {"words repeated in the text", "\r\n", "the The THE the\r\nthe end\r\n", dos_lines({"end", "the"})},
  };
  for (const Case& c : cases) {
    DictSession session;
    session.write_file("DIC/WORDS.DIC", c.dictionary);
    session.load_text(c.text);
    platform::headless_push_keys({F7, ' '});
    EXPECT_EQ(session.merge("WORDS.DIC"), 0) << c.name;
    EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), c.expected) << c.name;
    // Neither the new file under its working name nor the old dictionary under its set-aside name
    // may outlive a merge that succeeded.
    EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$")) << c.name;
    EXPECT_FALSE(session.exists("DIC/DICTOLD.$$$")) << c.name;
    EXPECT_TRUE(snapshot_shows(18, "Merge Completed")) << c.name;
    EXPECT_TRUE(snapshot_shows(19, "Press any Key to Return to Menu")) << c.name;
    // A key left over would mean that an expected prompt never came up.
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
  }
}

// The second merge reads the first one's output as its dictionary, so every word of the text is
// already there and the result must be the same file.
TEST(Merge, SameTextTwiceChangesNoByte) {
  DictSession session;
  session.write_file("DIC/WORDS.DIC", "\r\n");
  session.load_text("In the beginning God created the heaven and the earth.\r\n"
                    "And the earth was without form, and void; and darkness was\r\n"
                    "upon the face of the deep. And God's Spirit moved.\r\n");
  platform::headless_push_keys({' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  const std::string once = session.read_file("DIC/WORDS.DIC");
  // The line ends on both sides make this a match on whole lines: "darkness" must stand directly
  // before "deep", with nothing between them.
  EXPECT_NE(once.find("\r\ndarkness\r\ndeep\r\n"), std::string::npos);
  EXPECT_NE(once.find("\r\nGod's\r\n"), std::string::npos);
  // The first merge used up its key, so the second needs one of its own.
  platform::headless_push_keys({' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), once);
}

TEST(Merge, PanelShowsCountsAndTheLastWord) {
  DictSession session;
  session.write_file("DIC/WORDS.DIC", dos_lines({"alpha", "beta", "'", " x"}));
  // The repeated "delta" counts once: two new words join three kept lines, which gives the total
  // of 5.
  session.load_text("gamma delta delta\r\n");
  platform::headless_push_keys({F7, ' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  // The line " x" has no leading word; the apostrophe line is kept as it
  // stands: five words were written, gamma last.
  const std::vector<std::string>& shot = dictionary_testing::snapshot();
  ASSERT_EQ(shot.size(), 25u);
  EXPECT_EQ(shot[15].substr(35, 5), "gamma");
  // The blanks after the digit are part of the check, so digits left on the row from a longer
  // number would fail it.
  EXPECT_EQ(shot[16].substr(36, 5), "5    ");
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), dos_lines({"'", "alpha", "beta", "delta", "gamma"}));
}

// With hyphen mode 0 the text would give "well" and "known"; the single entry shows that the merge
// cuts words with the hyphen joining, whatever mode was in force.
TEST(Merge, HyphenJoinsDuringTheMergeAndIsRestored) {
  DictSession session;
  text::set_hyphen_mode(0);
  session.write_file("DIC/WORDS.DIC", "\r\n");
  session.load_text("well-known\r\n");
  platform::headless_push_keys({' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), dos_lines({"well-known"}));
  EXPECT_EQ(text::values().hyphen_mode, 0);
  // The mode and the hyphen's entry in the word table are separate state, and both must be back to
  // 0, or later word cutting would still join at hyphens.
  EXPECT_EQ(text::values().word_char['-'], 0);
}

// The words come in reverse order so that the sort has work to do and notices the waiting key. The
// 'x' is that key, and Esc then answers the pause prompt. Stopping here returns -1 before the
// dictionary is touched.
TEST(Merge, EscapeDuringTheSortLeavesTheFile) {
  DictSession session;
  const std::string old = dos_lines({"alpha", "omega"});
  session.write_file("DIC/WORDS.DIC", old);
  session.load_text("d c b a\r\n");
  platform::headless_key_pending(true);
  platform::headless_push_keys({'x', ui::key::ESC});
  EXPECT_EQ(session.merge("WORDS.DIC"), -1);
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), old);
  EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(Merge, ReturnAtThePauseGoesOn) {
  DictSession session;
  session.write_file("DIC/WORDS.DIC", "\r\n");
  session.load_text("d c b a\r\n");
  platform::headless_key_pending(true);
  // The 'x' brings up the pause, Return resumes the sort, and the blank closes the panel of the
  // completed merge.
  platform::headless_push_keys({'x', ui::key::ENTER, ' '});
  EXPECT_EQ(session.merge("WORDS.DIC"), 0);
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), dos_lines({"a", "b", "c", "d"}));
}

// Each failure shows its boxes (one key each) and the panel's last message
// (one key); the dictionary keeps every byte and no work file stays behind.
TEST(Merge, FailuresLeaveTheOldDictionaryWhole) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything: they act on the
    // session passed in or on process-wide state.
    void (*arrange)(DictSession&);
    int keys;
    const char* panel;  // message line 1 at the end, or null
  };
  // Each case breaks a different stage: replacing the old file, writing the work file, creating
  // it, and reading the old dictionary. The last one stops before there is a panel message to
  // check, hence one key and a null panel.
  const std::vector<Case> cases = {
      {"the dictionary is read-only (no rename over it)",
       [](DictSession& s) { fs::permissions(s.host("DIC/WORDS.DIC"), fs::perms::owner_write, fs::perm_options::remove); },
       2, "File Error!"},
      {"the disk is full",
       [](DictSession&) { platform::headless_fail_writes_after('C', 4); }, 2, "File Error!"},
      {"the work file cannot be created",
       [](DictSession&) { std::strcpy(core::settings().dictionary_dir, "C:\\NODIR\\"); }, 2,
       "File Creation Error!"},
      {"the dictionary is too large to read whole",
       [](DictSession& s) {
         std::string big;
         // 5000 lines of 3 bytes make 15000 bytes, which replace the two-word dictionary the loop
         // wrote.
         for (int i = 0; i < 5000; ++i) big += "w\r\n";
         s.write_file("DIC/WORDS.DIC", big);
         // Memory falls below a quarter of its start-up figure while the
         // dictionary is read.
         core::run_state().memory_baseline = static_cast<uint32_t>(platform::pool_available());
         // The baseline is taken before the budget shrinks. The other way round, a quarter of the
         // baseline would be a quarter of the already reduced pool, and memory would not count as
         // low.
         platform::set_pool_budget(platform::pool_used() + 200000);
       },
       1, nullptr},
  };
  for (const Case& c : cases) {
    DictSession session;
    session.write_file("DIC/WORDS.DIC", dos_lines({"alpha", "omega"}));
    session.load_text("new words here\r\n");
    c.arrange(session);
    // Read after arrange, because a case may have replaced the dictionary; reading it earlier
    // would compare against the wrong bytes.
    const std::string old = session.read_file("DIC/WORDS.DIC");
    std::vector<int> keys(static_cast<size_t>(c.keys), ' ');
    // F7 goes in before the last key: two keys become blank, F7, blank, and one key becomes F7,
    // blank. This needs a key count of at least 1.
    keys.insert(keys.end() - 1, F7);
    platform::headless_push_keys(keys);
    EXPECT_EQ(session.merge("WORDS.DIC"), -1) << c.name;
    // Lifts the write limit that the disk-full case sets, so that it does not carry over into the
    // cases after it.
    platform::headless_fail_writes_after('C', -1);
    // Compared as a bool so that a mismatch reports the case name instead of printing both files,
    // which can be 15000 bytes each.
    EXPECT_TRUE(session.read_file("DIC/WORDS.DIC") == old) << c.name;
    EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$")) << c.name;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
    if (c.panel) {
      EXPECT_TRUE(snapshot_shows(18, c.panel)) << c.name;
    }
    EXPECT_FALSE(snapshot_shows(18, "Merge Completed")) << c.name;
  }
}

// The word list and the dictionary's lines are not bound to 16 bits: a text
// of more distinct words than that merges into a dictionary that loads whole
// again.
TEST(Merge, MoreWordsThanSixteenBitsCount) {
  DictSession session;
  // Writes i in base 26 after a "w", lowest digit first: 0 gives "w", 1 gives "wb", 26 gives "wab"
  // and 27 gives "wbb". The highest digit is never zero, so no two numbers give the same word.
  auto word = [](int i) {
    std::string w = "w";
    for (int n = i; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
    return w;
  };
  std::string text;
  // 70000 words pass the 65535 that 16 bits can hold. They stand twelve to a line, and the last
  // line has only four words and no line end.
  for (int i = 0; i < 70000; ++i) text += word(i) + (i % 12 == 11 ? "\r\n" : " ");
  std::vector<std::string> old;
  // The leading "x" keeps these 1000 words apart from the text's, which all start with "w", so the
  // total is exactly 70000 + 1000.
  for (int i = 0; i < 1000; ++i) old.push_back("x" + word(i));
  session.write_file("DIC/WORDS.DIC", dos_lines(old));
  session.load_text(text);
  platform::headless_push_keys({F7, ' '});
  ASSERT_EQ(session.merge("WORDS.DIC"), 0);
  EXPECT_TRUE(snapshot_shows(18, "Merge Completed"));
  EXPECT_TRUE(snapshot_shows(16, "Total Words = 71000 "));
  // Loading the result again checks the reading side with the same large counts; the table's line
  // count is one more than the number of valued lines.
  EXPECT_EQ(dictionary::load_dictionary("C:\\DIC\\WORDS.DIC"), 1);
  EXPECT_EQ(dictionary::dictionary_state().valued_lines, 71000u);
  EXPECT_EQ(dictionary::dictionary_state().table.line_count, 71001u);
  dictionary::release_dictionary();
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// The first two dictionaries differ from the work files' names only in their extension, so a merge
// that matched on the base name could overwrite or delete its own input.
TEST(Merge, NamesNearTheWorkFilesOwn) {
  struct Case {
    const char* name;
    const char* dictionary;
    const char* stale;  // a file left behind by an earlier run, or null
  };
  const std::vector<Case> cases = {
      {"a dictionary called DICTWRK", "DICTWRK.DIC", nullptr},
      {"a dictionary called DICTOLD", "DICTOLD.DIC", nullptr},
      {"an old work file left behind", "WORDS.DIC", "DICTWRK.$$$"},
  };
  for (const Case& c : cases) {
    DictSession session;
    session.write_file(std::string("DIC/") + c.dictionary, dos_lines({"beta"}));
    // If the merge added to the old work file instead of starting it afresh, "stale" would turn up
    // in the dictionary.
    if (c.stale) session.write_file(std::string("DIC/") + c.stale, "stale\r\n");
    session.load_text("alpha\r\n");
    platform::headless_push_keys({' '});
    EXPECT_EQ(session.merge(c.dictionary), 0) << c.name;
    EXPECT_EQ(session.read_file(std::string("DIC/") + c.dictionary), dos_lines({"alpha", "beta"})) << c.name;
    EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$")) << c.name;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.name;
  }
}

// A merge needs an existing file, even an empty one: a mistyped name ends in an error box and -1,
// and no new dictionary appears.
TEST(Merge, AMissingDictionaryIsNotCreatedFromTheText) {
  DictSession session;
  session.load_text("words\r\n");
  platform::headless_push_keys({' '});  // the file error box
  EXPECT_EQ(session.merge("GONE.DIC"), -1);
  EXPECT_FALSE(session.exists("DIC/GONE.DIC"));
  EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$"));
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

TEST(Merge, ADictionaryOnAnotherDrive) {
  DictSession session;
  const std::string other = session.add_drive('D');
  platform::Stream* s = platform::open_stream("D:\\WORDS.DIC", "w");
  ASSERT_NE(s, nullptr);
  platform::write_text(s, "beta\n");
  platform::close_stream(s);
  session.load_text("alpha\r\n");
  platform::headless_push_keys({' '});
  // Called directly with a full path, since session.merge works on the dictionaries in C:\DIC.
  EXPECT_EQ(dictionary::merge_text_into_dictionary("D:\\WORDS.DIC", text::text_buffer().text_lines,
                                                   text::text_buffer().line_count),
            0);
  // Opened in binary mode so that the carriage returns reach the comparison; the expected content
  // is 13 bytes, well within the buffer.
  platform::Stream* r = platform::open_stream("D:\\WORDS.DIC", "rb");
  ASSERT_NE(r, nullptr);
  char bytes[64] = {};
  const size_t n = platform::read_stream(r, bytes, sizeof bytes);
  platform::close_stream(r);
  EXPECT_EQ(std::string(bytes, n), dos_lines({"alpha", "beta"}));
  // The work file must be gone from the dictionary's own drive, and none may be left in the usual
  // directory either.
  EXPECT_EQ(platform::file_attributes("D:\\DICTWRK.$$$"), -1);
  EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$"));
}

// An empty name and a bare root both lack a file name. No key is queued, so the refusal must come
// without a box that waits for one.
TEST(Merge, NoDictionaryNameDoesNothing) {
  DictSession session;
  session.load_text("words\r\n");
  for (const char* name : {"", "C:\\"}) {
    EXPECT_EQ(dictionary::merge_text_into_dictionary(name, text::text_buffer().text_lines,
                                                     text::text_buffer().line_count),
              -1);
  }
  EXPECT_FALSE(session.exists("DIC/DICTWRK.$$$"));
}

}  // namespace

namespace {

// A dictionary stays in the form its words came in: UTF-8 when the text or
// the dictionary was read from UTF-8, today's bytes otherwise.
TEST(Merge, Utf8TextsAndDictionariesStayUtf8) {
  struct Case {
    const char* name;
    std::string dictionary;
    std::string text;
    std::string expected;
  };
  // The UTF-8 bytes of U+05D0 to U+05D2. The D6 B8 and D6 B7 in the first case are vowel points,
  // which the merged words no longer carry. The last case holds the same two words as code page
  // bytes; a byte from 80 to BF cannot begin a UTF-8 character, so that text cannot be taken for
  // UTF-8.
  const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92";
  const std::vector<Case> cases = {
      {"pointed UTF-8 text into a new dictionary", "\r\n",
       gimel + "\xD6\xB8 " + alef + "\xD6\xB7" + bet + "\r\n", dos_lines({alef + bet, gimel})},
      {"UTF-8 dictionary, ASCII text", dos_lines({bet}), "ok\r\n", dos_lines({"ok", bet})},
      {"code page 862 text keeps its bytes", "\r\n", "\x82 \x80\x81\r\n", dos_lines({"\x80\x81", "\x82"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DictSession session;
    core::options().charset = core::Charset::hebrew;
    // Gives the 27 letter codes the values 1 to 27 (128 - 127 = 1, 154 - 127 = 27). Without values
    // they would not be word characters, and the merge would find no Hebrew words.
    for (int code = 128; code <= 154; ++code) {
      text::values().char_value[code] = static_cast<uint16_t>(code - 127);
      text::values().word_char[code] = static_cast<uint16_t>(code - 127);
    }
    session.write_file("DIC/WORDS.DIC", c.dictionary);
    session.load_text(c.text);
    platform::headless_push_keys({F7, ' '});
    EXPECT_EQ(session.merge("WORDS.DIC"), 0);
    EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), c.expected);
    // The character set is process-wide, so it is put back before the next case or test starts.
    core::options().charset = core::Charset::latin;
  }
}

// The panel's last word is a Hebrew word as Block View shows it: from the
// right.
TEST(Merge, PanelShowsAHebrewWordFromTheRight) {
  DictSession session;
  core::options().charset = core::Charset::hebrew;
  for (int code = 128; code <= 154; ++code) {
    text::values().char_value[code] = 1;
    text::values().word_char[code] = 1;
  }
  session.write_file("DIC/WORDS.DIC", "\r\n");
  session.load_text("\x80\x81\x82\r\n");  // alef bet gimel
  platform::headless_push_keys({F7, ' '});
  EXPECT_EQ(session.merge("WORDS.DIC"), 0);
  const std::vector<std::string>& shot = dictionary_testing::snapshot();
  ASSERT_EQ(shot.size(), 25u);
  // Only the display is reversed: the panel shows gimel, bet, alef from left to right, while the
  // file checked below keeps the letters in reading order. The blank shows that the word ends
  // there.
  EXPECT_EQ(shot[15].substr(35, 4), "\x82\x81\x80 ");
  EXPECT_EQ(session.read_file("DIC/WORDS.DIC"), dos_lines({"\x80\x81\x82"}));
  core::options().charset = core::Charset::latin;
}

}  // namespace
