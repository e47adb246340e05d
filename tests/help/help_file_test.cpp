// The help file: building and scrambling, reading the index, the lookup, and
// help files that are damaged or not ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "help/help.h"
#include "help/help_format.h"
#include "help_fixture.h"
#include "platform/platform.h"
#include "support/session.h"
#include "ui/keys.h"

using help_testing::body_of;
using help_testing::built_help_file;
using help_testing::HelpSession;
using help_testing::raw_help_file;

namespace {

// Follows a help file from source text to lookup: parse_help_source makes topics, build_help_file
// checks them and writes the scrambled bytes, and loading fills the index that find_help_topic
// searches. Scrambling undoes itself, so the tests use the same call to read an entry and to put
// back a changed one. A refused file shows a box that waits for a key, so keys and the first_start
// flag must be set before the file is installed or checked. Numbered topics are named Topic B,
// Topic D, Topic F and so on, leaving a letter free between neighbours for lookups that must fail.
std::vector<help::HelpTopic> numbered_topics(int n) {
  std::vector<help::HelpTopic> t;
  for (int i = 0; i < n; ++i) t.push_back({"Topic " + std::string(1, char('B' + 2 * i)), {"line"}});
  return t;
}

TEST(HelpScramble, RoundTripThroughTheBuilderKeepsEveryTopicsText) {
  std::vector<help::HelpTopic> topics{{"Zebra", {"first line", " ", "third line"}},
                                      {"Alpha", {"only line"}},
                                      {"Mid Topic    F7", {"x"}}};
  std::string file = built_help_file(topics);
  ASSERT_GT(file.size(), 14u) << file;
  // The revision is stored scrambled, and unscrambles to the revision.
  std::string revision = file.substr(help::kRevisionOffset, 4);
  EXPECT_NE(revision, "1.11");
  help::help_scramble(reinterpret_cast<uint8_t*>(revision.data()), 4);
  EXPECT_EQ(revision, "1.11");

  // The count is stored low byte first. The casts keep a byte of 0x80 or more from being
  // sign-extended and spoiling the sum.
  int count = static_cast<uint8_t>(file[8]) | (static_cast<uint8_t>(file[9]) << 8);
  // Three topics were given; the fourth entry is the contents topic that the fixture adds.
  ASSERT_EQ(count, 4);
  std::string index = file.substr(help::kIndexOffset, count * help::kEntrySize);
  // The index is one scrambled block, so the key runs on from entry to entry and the whole of it
  // is unscrambled in one call.
  help::help_scramble(reinterpret_cast<uint8_t*>(index.data()), index.size());
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char* e = index.data() + i * help::kEntrySize;
    // Reads the name up to its terminator, which has to lie within the 36 bytes ahead of the
    // offset.
    names.push_back(e);
    uint32_t offset = 0;
    // Goes from the highest byte down because the offset is stored low byte first: 2A 01 00 00
    // gives 0x12A, which is 298.
    for (int b = 3; b >= 0; --b) offset = (offset << 8) | static_cast<uint8_t>(e[36 + b]);
    uint16_t length = static_cast<uint8_t>(e[40]) | (static_cast<uint8_t>(e[41]) << 8);
    std::string text = file.substr(offset, length);
    EXPECT_NE(text.find_first_not_of('\0'), std::string::npos);
    // Each topic's text is scrambled by itself, with the key starting again at its first byte, so
    // one topic can be read without the others.
    help::help_scramble(reinterpret_cast<uint8_t*>(text.data()), text.size());
    if (names.back() == "Zebra") {
      EXPECT_EQ(text, body_of({"first line", " ", "third line"}));
    }
    if (names.back() == "Alpha") {
      EXPECT_EQ(text, body_of({"only line"}));
    }
  }
  // The topics went in as Zebra, Alpha, Mid Topic; the builder has to sort them, with the contents
  // topic falling between Mid Topic and Zebra.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "Alpha");
}

TEST(HelpScramble, KeyStreamRepeatsAndTheOperationUndoesItself) {
  // With equal bytes throughout, differences in the scrambled block come from the key alone, so
  // bytes 3 and 20 can be compared directly.
  std::string block(100, 'A');
  std::string scrambled = block;
  help::help_scramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size());
  EXPECT_NE(scrambled, block);
  // Byte i and byte i+17 meet the same key byte.
  EXPECT_EQ(scrambled[3], scrambled[3 + 17]);
  help::help_scramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size());
  EXPECT_EQ(scrambled, block);
}

TEST(HelpSource, ParsesTopicsCommentsAndBlankLines) {
  std::vector<help::HelpTopic> topics;
  std::string error;
  // Covers the line rules together: a line starting with @# is dropped, trailing spaces and
  // carriage returns go, a blank line inside a topic becomes a single space, and blank lines at a
  // topic's end vanish. Spaces within a name and at the start of a text line stay.
  ASSERT_TRUE(help::parse_help_source("@# comment\n\n@ First Topic   \r\nline one\r\n\r\nline three\n\n\n"
                                      "@ Show Current Cypher    F7\n  indented\n",
                                      "T.TXT", topics, error))
      << error;
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].name, "First Topic");
  EXPECT_EQ(topics[0].lines, (std::vector<std::string>{"line one", " ", "line three"}));
  EXPECT_EQ(topics[1].name, "Show Current Cypher    F7");
  EXPECT_EQ(topics[1].lines, (std::vector<std::string>{"  indented"}));
}

TEST(HelpSource, RefusesWhatTheViewerCouldNotShow) {
  struct Case {
    const char* what;
    std::string source;
    const char* message_part;
  };
  // The limits are each passed by one: a column over the widest line, 511 lines against 510, and
  // 18 topics in a chapter against 17.
  const std::string wide(help::kMaxLineWidth + 1, 'x');
  std::string many_lines = "@ Many\n";
  for (int i = 0; i < 511; ++i) many_lines += "l\n";
  std::string crowded = "@ TABLE OF CONTENTS\n++Chapter\n";
  for (int i = 0; i < 18; ++i) crowded += "T" + std::to_string(i) + "\n";
  // Every listed topic gets a body, so the chapter is refused for its size and not for a missing
  // topic.
  for (int i = 0; i < 18; ++i) crowded += "@ T" + std::to_string(i) + "\nx\n";
  // A name of 36 characters would leave no room for the terminator in its 36-byte field, hence the
  // limit of 35. The form feed literal is split in two because the letters of "feed" are hex
  // digits and would be taken into the escape.
  const Case cases[] = {
      {"text before any topic", "stray\n@ A\nx\n", "before the first topic"},
      {"unknown directive", "@ A\n@include x\n", "unknown directive"},
      {"tab", "@ A\na\tb\n", "tab"},
      {"UTF-8 letters", "@ A\n  \xD7\x90 1\n", "T.TXT:2: byte 0xD7 in column 3"},
      {"a code page byte", "@ A\nx\xC4y\n", "byte 0xC4 in column 2"},
      {"a control character", "@ A\nform\x0C" "feed\n", "byte 0x0C"},
      {"delete", "@ A\nx\x7F\n", "byte 0x7F"},
      {"name too long", "@ " + std::string(36, 'N') + "\nx\n", "longer than 35"},
      {"empty topic", "@ A\n\n\n@ TABLE OF CONTENTS\n++C\nA\n", "1 to 510 lines"},
      {"too many lines", many_lines, "1 to 510 lines"},
      {"line too wide", "@ A\n" + wide + "\n", "wider than"},
      {"duplicate", "@ A\nx\n@ A\ny\n", "twice"},
      {"no contents", "@ A\nx\n", "TABLE OF CONTENTS"},
      {"contents names a missing topic", "@ TABLE OF CONTENTS\n++C\nGhost\n", "missing topic"},
      {"chapter of 18 topics", crowded, "more than 17"},
      {"contents without chapters", "@ TABLE OF CONTENTS\nA\n@ A\nx\n", "1 to 17 chapters"},
  };
  for (const Case& c : cases) {
    std::vector<help::HelpTopic> topics;
    std::string error, file;
    // The builder runs only on what the parser accepted, so a case may be refused by either one,
    // and error holds the message of the one that refused.
    bool ok = help::parse_help_source(c.source, "T.TXT", topics, error) &&
              help::build_help_file(topics, file, error);
    EXPECT_FALSE(ok) << c.what;
    // Checking the message as well shows that the source was refused for the intended reason and
    // not for some other fault.
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.what << ": " << error;
  }
}

TEST(HelpIndex, FindsFirstLastAndEveryEntryAndNothingBetween) {
  // Files of 2 to 10 entries, odd and even counts alike, put the searched name at every position
  // of the index.
  for (int n = 1; n <= 9; ++n) {
    HelpSession s;
    std::vector<help::HelpTopic> topics = numbered_topics(n);
    // The contents topic sorts first ("TA" < "To"); the names are spaced by
    // two letters so a name can be asked for between each pair.
    s.install(built_help_file(topics));
    ASSERT_EQ(help::help_state().count, n + 1) << n;
    for (int i = 0; i < n; ++i) {
      // The contents topic holds entry 0, so topic i is entry i + 1.
      EXPECT_EQ(help::find_help_topic(topics[i].name.c_str()), i + 1) << n << " " << topics[i].name;
      // The letter after topic i's own: C lies between B and D. For the last topic it falls past
      // the end of the index.
      std::string between = "Topic " + std::string(1, char('C' + 2 * i));
      EXPECT_EQ(help::find_help_topic(between.c_str()), -1) << n << " " << between;
    }
    EXPECT_EQ(help::find_help_topic("TABLE OF CONTENTS"), 0);
    EXPECT_EQ(help::find_help_topic("AAA"), -1) << "before the first, n=" << n;
    EXPECT_EQ(help::find_help_topic("Topic A"), -1) << "after the contents, n=" << n;
    EXPECT_EQ(help::find_help_topic("zzz"), -1) << "after the last, n=" << n;
    EXPECT_EQ(help::find_help_topic("topic B"), -1) << "letter case differs, n=" << n;
    EXPECT_EQ(help::find_help_topic(""), -1);
  }
}

TEST(HelpIndex, NoIndexFindsNothing) {
  HelpSession s;
  EXPECT_EQ(help::find_help_topic("TABLE OF CONTENTS"), -1);
}

// Files that are not a usable help file of this revision: the index stays
// empty and exactly one box is shown (one key answers it), never a crash.
TEST(HelpIndex, DamagedOrForeignFilesLeaveHelpUnavailable) {
  std::string good = raw_help_file({{"A", body_of({"a"})}, {"B", body_of({"b"})}});
  // Changes one byte in a copy; good itself stays whole for the other cases.
  auto patched = [&](size_t at, char value) {
    std::string f = good;
    f[at] = value;
    return f;
  };
  // Entry 0's name made 36 characters long with no terminator.
  std::string unterminated = good;
  {
    // Entry 0 can be unscrambled alone because the key starts with it. Entry 1 begins 42 bytes on,
    // which is 8 places into the 17-byte key, and would come out wrong if treated the same way.
    std::string index = unterminated.substr(help::kIndexOffset, help::kEntrySize);
    help::help_scramble(reinterpret_cast<uint8_t*>(index.data()), index.size());
    for (int i = 0; i < 36; ++i) index[i] = 'A';
    help::help_scramble(reinterpret_cast<uint8_t*>(index.data()), index.size());
    unterminated.replace(help::kIndexOffset, help::kEntrySize, index);
  }
  // Writes a number into a field of entry 0, low byte first: 100000 is 0x186A0 and goes in as A0
  // 86 01 00. The bytes argument must match the field's width or the neighbouring field is
  // overwritten.
  auto with_entry_field = [&](int field, uint32_t value, int bytes) {
    std::string f = good;
    std::string index = f.substr(help::kIndexOffset, help::kEntrySize);
    help::help_scramble(reinterpret_cast<uint8_t*>(index.data()), index.size());
    for (int b = 0; b < bytes; ++b) index[field + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
    help::help_scramble(reinterpret_cast<uint8_t*>(index.data()), index.size());
    f.replace(help::kIndexOffset, help::kEntrySize, index);
    return f;
  };
  std::string binary;
  // The step of 37 is odd, so the first 256 bytes take every value once, and the junk is the same
  // on each run.
  for (int i = 0; i < 300; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Two entries make the count's low byte 2, so a high byte of 0xFF gives -254 as a signed 16-bit
  // number and 0x7F gives 32514. Likewise the length 0x8001 is negative when signed, while 30000
  // is positive and merely too long. The cut index keeps entry 0 and five bytes of entry 1.
  const Case cases[] = {
      {"empty file", ""},
      {"header cut short", good.substr(0, 6)},
      {"revision cut short", good.substr(0, 12)},
      {"other revision", raw_help_file({{"A", body_of({"a"})}}, "1.10")},
      {"not scrambled", [&] {
         std::string f = good;
         f.replace(help::kRevisionOffset, 4, "1.11");
         return f;
       }()},
      {"index cut short", good.substr(0, help::kIndexOffset + help::kEntrySize + 5)},
      {"negative entry count", patched(help::kCountOffset + 1, '\xFF')},
      {"entry count far past the file", patched(help::kCountOffset + 1, '\x7F')},
      {"name without terminator", unterminated},
      {"offset past the end", with_entry_field(help::kEntryOffsetField, 100000, 4)},
      {"length past the end", with_entry_field(help::kEntryLengthField, 30000, 2)},
      {"negative length", with_entry_field(help::kEntryLengthField, 0x8001, 2)},
      {"binary junk", binary},
  };
  for (const Case& c : cases) {
    HelpSession s;
    // Queued before the install, since the box appears during it. The key must be gone afterwards,
    // which shows that a box did open.
    platform::headless_push_keys({ui::key::ESC});
    s.install(c.bytes);
    EXPECT_EQ(help::help_state().count, 0) << c.what;
    EXPECT_EQ(platform::headless_keys_left(), 0u) << c.what << ": expected one box";
  }
}

// Damage anywhere in a good file (bytes changed, the file cut short) ends
// in a box or a shown topic, never in a read outside the file's buffers;
// the sanitizer build turns such a read into a failure.
TEST(HelpIndex, RandomDamageIsAlwaysHandled) {
  std::vector<help::HelpTopic> topics = numbered_topics(6);
  topics.push_back({"Long", std::vector<std::string>(40, "a line of text")});
  const std::string good = built_help_file(topics);
  // The fixed seed makes a failing round repeatable; the round number in the assertion tells which
  // one it was.
  std::mt19937 random(1234);
  for (int round = 0; round < 150; ++round) {
    std::string file = good;
    // Every third round cuts the file. The remainder is always less than the full size, so
    // something is lost each time, and the file may end up empty.
    if (round % 3 == 2) {
      file.resize(random() % file.size());
    } else {
      // One to four bytes change. Even rounds keep to the first 14 + 8 * 42 = 350 bytes, the
      // header and the eight index entries; odd rounds reach into the texts too.
      int changes = 1 + random() % 4;
      for (int i = 0; i < changes; ++i) {
        // Mostly the header and index, where the damage steers the reader.
        size_t limit = round % 2 ? file.size() : std::min<size_t>(file.size(), 14 + 8 * 42);
        file[random() % limit] = static_cast<char>(random());
      }
    }
    HelpSession s;
    // Any of the calls below may open a box or a topic that waits, so there are plenty of ESCs to
    // close them all.
    std::vector<int> answers(200, ui::key::ESC);
    platform::headless_push_keys(answers);
    s.install(file);
    // The index is taken whole or not at all: seven topics and the contents make 8, and no count
    // in between is allowed.
    ASSERT_TRUE(help::help_state().count == 0 || help::help_state().count == 8) << round;
    // Asks for the undamaged names, so a topic whose entry was changed may be found, missed or
    // refused.
    for (const help::HelpTopic& t : topics) help::show_help(t.name.c_str());
    help::help_table_of_contents("TABLE OF CONTENTS");
  }
}

TEST(HelpIndex, IncompatibleFileIsSilentOnTheFirstStart) {
  HelpSession s;
  core::run_state().first_start = 1;
  s.install(raw_help_file({{"A", body_of({"a"})}}, "9.99"));  // no key: no box may wait
  EXPECT_EQ(help::help_state().count, 0);
}

TEST(HelpIndex, MissingFileShowsItsBoxUnlessFirstStart) {
  {
    // The braces end the first session before the second begins, so the two starts share no state.
    HelpSession s;
    platform::headless_push_keys({ui::key::ESC});
    help::check_help_header();
    EXPECT_EQ(platform::headless_keys_left(), 0u);
    EXPECT_EQ(help::help_state().count, 0);
  }
  {
    HelpSession s;
    core::run_state().first_start = 1;
    help::check_help_header();  // silent
    EXPECT_EQ(help::help_state().count, 0);
  }
}

TEST(HelpFile, FoundAlongPathAndRemembered) {
  HelpSession s;
  s.write_file("DATA/ZEPHRAN.HLP", built_help_file(numbered_topics(2)));
  // The first directory has no help file, so the search must go on to the second. That one ends in
  // a backslash, and the remembered path must not double it.
  platform::headless_set_environment("PATH", "C:\\NOWHERE;C:\\DATA\\");
  help::check_help_header();
  EXPECT_EQ(help::help_state().count, 3);
  EXPECT_EQ(help::help_state().path, "C:\\DATA\\ZEPHRAN.HLP");
}

TEST(HelpFile, HomeDirectoryIsTheLastPlaceLooked) {
  HelpSession s;
  // Emptied before the install, which looks for the file at once, so that only the home directory
  // is left to find it in.
  platform::headless_set_environment("PATH", "");
  s.install(built_help_file(numbered_topics(1)));
  EXPECT_EQ(help::help_state().count, 2);
  EXPECT_EQ(help::help_state().path, "C:\\ZEPHRAN\\ZEPHRAN.HLP");
}

}  // namespace
