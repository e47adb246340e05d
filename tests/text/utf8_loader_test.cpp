// Loading a UTF-8 text: its characters read in the chosen character set,
// across the pieces the file is read in, the count of characters the set
// does not hold, and files that are read byte for byte as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "engine/text/charset.h"
#include "text/working_text.h"
#include "text_fixture.h"
#include "ui/keys.h"

namespace {

using text_testing::TextSession;

// The loader reads a file a block of this many bytes at a time.
constexpr size_t kReadBlock = size_t{1} << 20;

// A session whose texts are read in one character set.
struct CharsetSession : TextSession {
  explicit CharsetSession(core::Charset set) { core::options().charset = set; }
  ~CharsetSession() { core::options().charset = core::Charset::latin; }
};

// Genesis 1:1's first word, pointed and with its cantillation mark, and the
// codes page 862 gives its letters.
const std::string kPointed = "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD6\x96\xD7\x99\xD7\xAA";
const std::string kCodes = "\x81\x98\x80\x99\x89\x9A";

TEST(Utf8Loader, HebrewIsReadInCodePage862AndTheFileStaysAsItWas) {
  CharsetSession s(core::Charset::hebrew);
  const std::string file = kPointed + " \xD7\x90\xD6\xB8\xD7\x9E\xD6\xB5\xD7\x9F\xD7\x83\r\nok\n";
  s.load(file);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{kCodes + " \x80\x8E\x8F: ", "ok ", ""}));
  EXPECT_TRUE(text::text_from_utf8());
  EXPECT_EQ(s.read_file("T.TXT"), file);
  // No character was missing, so no box waited for a key.
  EXPECT_EQ(platform::headless_keys_left(), 0u);
}

// The screen while the program first waits for a key with the script empty
// (the box), which is then closed with Esc.
std::string g_seen;
bool take_screen_and_close() {
  if (!g_seen.empty()) return false;
  g_seen = testing_support::screen_dump();
  platform::headless_push_keys({ui::key::ESC});
  return true;
}

TEST(Utf8Loader, CharactersTheSetLacksAreCountedInABox) {
  struct Case {
    core::Charset set;
    std::string bytes;
    std::string line;
    const char* count;
    const char* set_line;
  };
  const Case cases[] = {
      {core::Charset::latin, "caf\xC3\xA9 \xD7\x90\xD7\x91 \xE4\xB8\x80\n", "caf\x82 \xFE\xFE \xFE ",
       "3 Characters of the Text are Not", "in the Latin Character Set"},
      {core::Charset::greek, "\xD7\x90 \xCE\xB1\n", "\xFE \x98 ", "1 Character of the Text is Not",
       "in the Greek Character Set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_line);
    CharsetSession s(c.set);
    s.write_file("T.TXT", c.bytes);
    g_seen.clear();
    platform::headless_set_script_refill(take_screen_and_close);
    ASSERT_EQ(text::load_text("C:\\T.TXT"), 1);
    platform::headless_set_script_refill(nullptr);
    EXPECT_EQ(s.lines(), (std::vector<std::string>{c.line, ""}));
    EXPECT_NE(g_seen.find(c.count), std::string::npos) << g_seen;
    EXPECT_NE(g_seen.find(c.set_line), std::string::npos) << g_seen;
    EXPECT_EQ(s.read_file("T.TXT"), c.bytes);
  }
}

TEST(Utf8Loader, CharactersAcrossThePiecesOfALongFile) {
  CharsetSession s(core::Charset::hebrew);
  // Lines of odd byte lengths, so two-byte letters fall across every piece
  // boundary the file is read in, and one line longer than a stored line.
  std::string line = "a", expected_line = "a";
  for (int k = 0; k < 20; ++k) {
    line += "\xD7\x90\xD7\x91 ";
    expected_line += "\x80\x81 ";
  }
  line += " \xD7\x9A\n";  // 105 bytes
  expected_line += " \x8A ";
  const int count = static_cast<int>(kReadBlock / line.size()) + 3000;
  std::string file, expected_joined;
  for (int i = 0; i < count; ++i) {
    file += line;
    expected_joined += expected_line;
  }
  std::string long_line;
  for (int i = 0; i < 9000; ++i) long_line += "\xD7\xAA";  // 18000 bytes, 9000 letters
  file += long_line + "\n";
  s.load(file);
  const std::vector<std::string> lines = s.lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(count) + 2);
  std::string joined;
  for (int i = 0; i < count; ++i) joined += lines[static_cast<size_t>(i)];
  EXPECT_EQ(joined, expected_joined);
  EXPECT_EQ(lines[static_cast<size_t>(count)], std::string(9000, '\x9A') + " ");
  EXPECT_TRUE(text::text_from_utf8());
}

TEST(Utf8Loader, FilesThatAreNotUtf8KeepTheirBytes) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string late_break(kReadBlock + 4000, 'x');
  late_break += "\xD7\x90\xD7";  // good letters, then a sequence the file ends inside
  std::string late_binary = std::string(kReadBlock + 1000, 'y') + "\xD7\x90 \x81\x98\n";
  const Case cases[] = {
      {"code page 862 text", "\x81\x98\x80\x99\x89\x9A\n"},
      {"over-long form", "a \xC1\x81 b\n"},
      {"surrogate", "\xED\xB0\x80\n"},
      {"broken sequence after the first piece", late_binary},
      {"file ends inside a sequence", late_break},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharsetSession s(core::Charset::hebrew);
    s.load(c.bytes);
    std::string joined;
    for (const std::string& line : s.lines()) joined += line;
    std::string expected = c.bytes;
    for (char& ch : expected) {
      if (ch == '\n') ch = ' ';
    }
    EXPECT_EQ(joined.substr(0, 40), expected.substr(0, 40));
    EXPECT_EQ(joined, expected);
    EXPECT_FALSE(text::text_from_utf8());
  }
}

TEST(Utf8Loader, DictionaryReaderReadsUtf8TheSameWay) {
  CharsetSession s(core::Charset::hebrew);
  s.write_file("WORDS.DIC", "\xD7\x90\xD7\x91 1\n");
  text::LineTable t = text::load_text_file("C:\\WORDS.DIC", 0);
  ASSERT_NE(t.lines, nullptr);
  EXPECT_TRUE(t.from_utf8);
  EXPECT_STREQ(t.lines[1], "\x80\x81 1 ");
  text::free_line_table(t);
}

}  // namespace
