// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// small well-formed files of every kind plus a few damaged ones, so each
// run starts from inputs that reach deep into its parser.
// Usage: make_corpus <corpus directory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "help/help.h"
#include "startup/settings.h"

namespace fs = std::filesystem;

namespace {

// Set by main from its argument before the first seed is written; seed() builds its paths below
// it.
fs::path g_root;

// Replaces a seed of the same name and leaves other files in the directory alone. The form of
// create_directories used here throws on failure, which ends the program.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::path dir = g_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a five-byte record: a flag byte, 1 for a key code and 0 for a character, then the code in
// four bytes, lowest first.
std::string key(bool is_key_code, int32_t code) {
  std::string k(1, static_cast<char>(is_key_code ? 1 : 0));
  // The unsigned cast makes the shift well defined for negative codes: -1 becomes four FF bytes.
  // Octal 0410 is 264, or 0x108, and gives 08 01 00 00.
  for (int i = 0; i < 4; ++i) k += static_cast<char>((static_cast<uint32_t>(code) >> (8 * i)) & 0xFF);
  return k;
}

// Filled by settings_seeds() and help_seeds() and reused by main for the start-up seeds; empty
// until those two have run.
std::string g_settings, g_help;

void settings_seeds() {
  core::Settings s;
  std::strcpy(s.spreadsheet_dir, "C:\\ZEPHRAN\\SPD\\");
  std::strcpy(s.dictionary_dir, "C:\\ZEPHRAN\\DIC\\");
  std::strcpy(s.phrase_dir, "C:\\ZEPHRAN\\PHR\\");
  std::strcpy(s.word_view_dir, "C:\\ZEPHRAN\\WV\\");
  std::strcpy(s.text_dir, "C:\\TEXTS\\");
  std::strcpy(s.editor_dir, "C:\\ZEPHRAN\\");
  const std::string good = core::settings_bytes(s);
  g_settings = good;
  seed("fuzz_settings", "good.cfg", good);
  seed("fuzz_settings", "older.cfg", core::settings_bytes(s, "1.10"));
  seed("fuzz_settings", "short.cfg", good.substr(0, 30));
  seed("fuzz_settings", "one.cfg", good.substr(0, 1));
  std::string unterminated = good;
  // Overwrites a whole 64-byte directory field, its terminator included, so a decoder that copied
  // the bytes unchanged would fail the target's terminated() check.
  std::memset(&unterminated[18], 'X', 64);
  seed("fuzz_settings", "unterminated.cfg", unterminated);
  std::string ranges = good;
  // Six directory fields of 64 bytes from offset 18 end at 18 + 384 = 402, so the two loops damage
  // bytes before and after the directories and leave the paths intact. In a signed field, bytes of
  // FF give a negative number and bytes of 7F a large positive one.
  for (size_t i = 4; i < 16; ++i) ranges[i] = static_cast<char>(0xFF);
  for (size_t i = 402; i < ranges.size(); ++i) ranges[i] = static_cast<char>(0x7F);
  seed("fuzz_settings", "ranges.cfg", ranges);
}

void cypher_seeds() {
  seed("fuzz_cypher_database", "three.dat", cypher::build_database(3));
  seed("fuzz_cypher_database", "one.dat", cypher::build_database_from({{{11}, {3}, {5}}}));
  std::string two = cypher::build_database(2);
  seed("fuzz_cypher_database", "truncated.dat", two.substr(0, two.size() / 2));
  seed("fuzz_cypher_database", "header.dat", two.substr(0, cypher::HEADER_SIZE));
}

void help_seeds() {
  // The entries below the ++ lines repeat the topic names letter for letter, because
  // find_help_topic compares exactly and by case.
  std::vector<help::HelpTopic> topics = {
      {"TABLE OF CONTENTS", {"Choose a chapter.", "++Getting Started", "General Help", "Block View",
                             "++Numbers", "Entering a Number"}},
      {"General Help", {"The workbench totals the words of a text.", "", "Press ESC to leave."}},
      {"Block View", {"Move with the arrow keys.", "+ marks a block.", "Enter builds a spreadsheet."}},
      {"Entering a Number", {"Type the digits, then Enter."}},
  };
  // Index 1 is "General Help", so this depends on the order of the list above. Its 3 lines grow to
  // 33.
  for (int i = 0; i < 30; ++i) topics[1].lines.push_back("Line " + std::to_string(i) + " of the general help.");
  std::string file, error;
  // Stops the whole run with code 1, since the start-up seeds need this file as well; seeds
  // written before stay in place.
  if (!help::build_help_file(topics, file, error)) {
    std::fprintf(stderr, "help seed: %s\n", error.c_str());
    std::exit(1);
  }
  g_help = file;
  seed("fuzz_help_file", "small.hlp", file);
  seed("fuzz_help_file", "truncated.hlp", file.substr(0, file.size() * 2 / 3));
  seed("fuzz_help_file", "index.hlp", file.substr(0, 60));
}

// The four files of a start, joined by the marker the start-up target
// splits them at.
std::string joined(const std::vector<std::string>& files) {
  std::string out;
  for (size_t i = 0; i < files.size(); ++i) {
    // The length 4 is needed because the marker holds zero bytes: without it the string would end
    // after the first FF. The marker goes between files, so four files get three markers, the
    // number the start-up target splits at.
    if (i) out += std::string("\xFF\x00\xFF\x00", 4);
    out += files[i];
  }
  return out;
}

// The order settings, database, help, hand-off must match the order in which the start-up target
// writes its pieces to disk.
void startup_seeds(const std::string& settings, const std::string& help_file) {
  const std::string database = cypher::build_database(2);
  seed("fuzz_startup", "good.start", joined({settings, database, help_file, "C:\\TEXTS\\A.TXT"}));
  // The empty last piece still makes the target write a hand-off file, one of zero bytes, so this
  // start has an empty file and not a missing one.
  seed("fuzz_startup", "no_handoff.start", joined({settings, database, help_file, ""}));
  seed("fuzz_startup", "short.start", joined({settings.substr(0, 40), database.substr(0, 100), help_file.substr(0, 50), "C:\\NONE.TXT"}));
}

void handoff_seeds() {
  seed("fuzz_handoff", "text.hof", "C:\\TEXTS\\A.TXT");
  seed("fuzz_handoff", "crlf.hof", "C:\\TEXTS\\A.TXT\r\nC:\\OTHER.TXT\r\n");
  // The path is 3 + 70 + 6 = 79 characters, and its directory part alone is longer than a 64-byte
  // directory field.
  seed("fuzz_handoff", "long.hof", "C:\\" + std::string(70, 'D') + "\\A.TXT");
  seed("fuzz_handoff", "relative.hof", "..\\..\\TEXTS\\A.TXT");
  seed("fuzz_handoff", "empty.hof", "");
}

void key_seeds() {
  seed("fuzz_keys", "letters.keys", key(false, 'a') + key(false, 'Z') + key(false, 13) + key(false, 127));
  // Function keys, arrows and keypad codes as curses numbers them.
  std::string extended;
  // The leading zero makes these octal. They lie above 255, so they need more than the lowest byte
  // of the record.
  for (int32_t code : {0410, 0411, 0412, 0413, 0414, 0402, 0403, 0404, 0405, 0406, 0550, 0513, 0523, 0522})
    extended += key(true, code);
  seed("fuzz_keys", "extended.keys", extended);
  seed("fuzz_keys", "wide.keys", key(false, 0x2500) + key(false, 0xE9) + key(false, 0x263A) + key(false, -1));
}

void text_seeds() {
  seed("fuzz_text_loader", "plain.txt", "In the beginning was the word,\nand the word was with the text.\n");
  // The Ctrl-Z ends the text for a text-mode reader, so the words behind it should not show up as
  // lines.
  seed("fuzz_text_loader", "dos.txt", "First line\r\nsecond-line with hyphen\r\n\r\nlast\x1a after end\r\n");
  // Words of 200 and 100 letters do not fit an 80-column row; the loader target expects such a
  // word to stay whole.
  seed("fuzz_text_loader", "long.txt", std::string(200, 'a') + " " + std::string(100, 'b') + "\nshort\n");
  static const char binary[] = "\0\x01\xff\xfe word \x80\x81\n\xc3\xa9t\xc3\xa9\n";
  // Taking the size from the array keeps the leading zero byte, at which a plain C string would
  // already end; the 1 removes the literal's own terminator.
  seed("fuzz_text_loader", "binary.txt", std::string(binary, sizeof binary - 1));
  seed("fuzz_text_loader", "nolf.txt", "no line feed at the end");
}

void utf8_seeds() {
  // The first byte chooses the set (byte % 3: Latin, Hebrew, Greek) and the
  // size of the pieces of the piecewise check.
  seed("fuzz_utf8_loader", "hebrew.txt",
       "\x01\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90 \xD7\x9E\xD6\xBE\xD7\x9F\xD7\x83\r\n"
       "\xEF\xAC\xAA\xD7\xB3 \xD7\x80\n");
  seed("fuzz_utf8_loader", "greek.txt",
       "\x05\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\n");
  // The literal is split after \x03 because a hex escape takes in the hex digits that follow, here
  // the c and a of the word. Byte 3 selects Latin (3 % 3 = 0) and pieces of 1 + 3 / 3 = 2 bytes.
  seed("fuzz_utf8_loader", "latin.txt", "\x03" "caf\xC3\xA9 cafe\xCC\x81 \xEF\xAC\x81 \xE4\xB8\x80\xF0\x9F\x98\x80\n");
  seed("fuzz_utf8_loader", "overlong.txt", "\x03" "a\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x80");
}

void dictionary_seeds() {
  seed("fuzz_dictionary", "sorted.dic", "ALPHA\nBETA\nBROWN\nDOG\nGAMMA\n");
  seed("fuzz_dictionary", "mixed.dic", "zeta\r\nAlpha\r\n\r\nit's\r\nwell-known\r\n");
  // The short last word shows whether a reader finds the next line again after words of 40 and 300
  // letters.
  seed("fuzz_dictionary", "long.dic", std::string(40, 'W') + "\n" + std::string(300, 'x') + "\nEND\n");
}

void value_set_seeds() {
  seed("fuzz_value_set", "good.val", "\xD7\x90 1\n\xD7\x91 2\nA 10\n\xCE\xB1 1\n");
  seed("fuzz_value_set", "crlf.val", "\xEF\xBB\xBF  A\t 1 \r\n\r\nB 002\r\n");
  // The third line gives A a second time, which the target does not accept in a set read without a
  // fault.
  seed("fuzz_value_set", "duplicate.val", "A 1\nB 2\nA 3\n");
  // 1000 is one above the largest value a set may hold, 999.
  seed("fuzz_value_set", "large.val", "A 1\nC 1000\n");
  seed("fuzz_value_set", "broken.val", "A 1\n\xD7 5\n\xED\xA0\x80 5\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  settings_seeds();
  cypher_seeds();
  help_seeds();
  handoff_seeds();
  key_seeds();
  text_seeds();
  utf8_seeds();
  dictionary_seeds();
  value_set_seeds();
  // Has to come after settings_seeds() and help_seeds(); earlier, both strings would be empty and
  // the seeds would be written without those files and without any error.
  startup_seeds(g_settings, g_help);
  return 0;
}
