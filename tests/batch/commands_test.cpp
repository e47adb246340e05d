// The table of subcommands and options against what is written about them:
// the man page and the README name every subcommand, every option and every
// built-in value set, and the help of each subcommand is made from its rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/commands.h"
#include "cypher/value_sets.h"
#include "zephran_run.h"

namespace {

std::string source_file(const std::string& relative) {
  const char* dir = std::getenv("ZEPHRAN_SOURCE_DIR");
  return batch_testing::slurp(std::string(dir ? dir : "..") + "/" + relative);
}

// A man page as it reads: roff's "\-" is a minus.
std::string man_text(const std::string& relative) {
  std::string text = source_file(relative), plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    plain += text[i];
  }
  return plain;
}

TEST(CommandTable, DocumentsNameEverySubcommandOptionAndSet) {
  const struct {
    const char* name;
    std::string text;
  } documents[] = {{"packaging/zephran.1", man_text("packaging/zephran.1")}, {"README.md", source_file("README.md")}};
  for (const auto& d : documents) {
    SCOPED_TRACE(d.name);
    ASSERT_FALSE(d.text.empty());
    for (const batch::CommandRow& c : batch::command_table()) {
      EXPECT_NE(d.text.find(std::string("zephran ") + c.name), std::string::npos) << c.name;
      for (const batch::OptionRow* r : batch::options_of(c)) {
        // A word of its own: --value is not found inside --values.
        const std::string name = r->name;
        bool found = false;
        for (size_t at = d.text.find(name); at != std::string::npos && !found; at = d.text.find(name, at + 1)) {
          const char after = at + name.size() < d.text.size() ? d.text[at + name.size()] : ' ';
          found = !std::isalnum(static_cast<unsigned char>(after)) && after != '-';
        }
        EXPECT_TRUE(found) << c.name << " " << name;
      }
    }
    for (const cypher::ValueSet& s : cypher::builtin_value_sets()) EXPECT_NE(d.text.find(s.name), std::string::npos) << s.name;
  }
}

TEST(CommandTable, HelpShowsEveryOptionOfItsSubcommandOnly) {
  for (const batch::CommandRow& c : batch::command_table()) {
    SCOPED_TRACE(c.name);
    const std::string help = batch::command_help(c);
    EXPECT_EQ(help.rfind(std::string("Usage: zephran ") + c.name + " ", 0), 0u);
    // An option's line in the help: its names, then its value or the help.
    auto shown = [&](const batch::OptionRow& r) {
      std::string names = std::string("  ") + r.name;
      if (r.short_name != 0) names = std::string("  -") + r.short_name + ", " + r.name;
      for (const char* next : {" ", "\n"}) {
        if (help.find(names + next) != std::string::npos) return true;
      }
      return false;
    };
    for (const batch::OptionRow& r : batch::option_table()) {
      bool its_name = false;  // another row of the subcommand has the name
      for (const batch::OptionRow* mine : batch::options_of(c)) its_name = its_name || std::string(mine->name) == r.name;
      if ((r.commands & c.bit) != 0) {
        EXPECT_TRUE(shown(r)) << r.name;
      } else if (!its_name) {
        EXPECT_FALSE(shown(r)) << r.name;
      }
    }
    for (size_t at = 0, end; at < help.size(); at = end + 1) {
      end = help.find('\n', at);
      EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
    }
  }
  const std::string list = batch::subcommands_help();
  for (const batch::CommandRow& c : batch::command_table()) EXPECT_NE(list.find(std::string("  ") + c.name + " "), std::string::npos);
}

// The completion made from the table, run by bash: the subcommands, a
// subcommand's own options, an option's choices and the built-in sets.
TEST(CommandTable, BashCompletesFromTheTable) {
  batch_testing::Folder files;
  const std::string script = files.file("zephran.bash", batch::bash_completion());
  const struct {
    const char* words;  // COMP_WORDS; the last is completed
    const char* offered;
  } cases[] = {
      {"zephran se", "search serve"},
      {"zephran sea", "search"},
      {"zephran search --ran", "--range"},
      {"zephran value --ran", ""},  // search's option, not value's
      {"zephran search --hyphen o", "on off"},
      {"zephran dictionary --format ", "dic csv json"},
      {"zephran value --values hebrew-s", "hebrew-standard hebrew-square hebrew-square-word"},
      {"zephran value --values hebrew-st", "hebrew-standard"},
      {"zephran serve --", "--port --listen --home --texts --open --help --version"},
      {"zephran serve --o", "--open"},  // not -o's --output: serve writes nothing
      {"zephran serve x", ""},          // serve takes no files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::string words = c.words;
    const bool open_word = words.back() == ' ';
    const std::string command = "bash -c '. " + script + "; COMP_WORDS=(" + words + (open_word ? "\"\"" : "") +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zephran; echo \"${COMPREPLY[*]}\"' > " +
                                files.at("OUT");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(batch_testing::slurp(files.at("OUT")), std::string(c.offered) + "\n");
  }
  // A folder after --texts and --home, never a file.
  std::filesystem::create_directory(files.at("sub"));
  files.file("some", "");
  for (const char* option : {"--texts", "--home"}) {
    SCOPED_TRACE(option);
    const std::string command = "bash -c '. " + script + "; COMP_WORDS=(zephran serve " + option + " " +
                                files.at("s") + "); COMP_CWORD=3; _zephran; echo \"${COMPREPLY[*]}\"' > " +
                                files.at("OUT");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(batch_testing::slurp(files.at("OUT")), files.at("sub") + "\n");
  }
}

// zephran serve's command line, read by the table as every subcommand's is:
// each form it has always taken, and what it refuses.
TEST(CommandTable, ServeLineReadByTheTable) {
  const struct {
    std::vector<std::string> args;  // after "zephran serve"
    int port;
    const char* address;
    bool listen_given;
    const char* home;
    std::vector<std::string> texts;
    bool open;
  } cases[] = {
      {{}, 8266, "127.0.0.1", false, "", {}, false},
      {{"--port", "0", "--home", "/h", "--open"}, 0, "127.0.0.1", false, "/h", {}, true},
      {{"--port=9000", "--listen=::1", "--texts", "a b", "--texts=c"}, 9000, "::1", true, "", {"a b", "c"}, false},
      // Given again, the last counts; --texts gathers.
      {{"--port", "1", "--listen", "0.0.0.0", "--port", "2", "--texts", "a", "--texts", "a"}, 2, "0.0.0.0", true, "",
       {"a", "a"}, false},
      {{"--open", "--open", "--home", "/a", "--home", "/b"}, 8266, "127.0.0.1", false, "/b", {}, true},
      // The port as strtol reads it; an empty home is the menu manager's.
      {{"--port", "+80", "--home="}, 80, "127.0.0.1", false, "", {}, false},
      {{"--port", "65535"}, 65535, "127.0.0.1", false, "", {}, false},
      // getopt_long takes a name cut short where it is one option's.
      {{"--po", "5", "--te", "t"}, 5, "127.0.0.1", false, "", {"t"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"zephran", "serve"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(words.size() > 2 ? words[2] : "no options");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    batch::ServeLine line;
    int code = -1;
    ASSERT_TRUE(batch::read_serve_line(static_cast<int>(words.size()), argv.data(), line, code));
    EXPECT_EQ(line.port, c.port);
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.listen_given, c.listen_given);
    EXPECT_EQ(line.home, c.home);
    EXPECT_EQ(line.texts, c.texts);
    EXPECT_EQ(line.open, c.open);
  }
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;  // after "zephran serve: ", before " (see zephran serve --help)"
  } refused[] = {
      {{"--bogus"}, 2, "Unknown option --bogus"},
      {{"notes.txt"}, 2, "The server takes no file names: notes.txt"},
      {{"--port"}, 2, "The option --port needs a value"},
      {{"--port", "65536"}, 2, "The port \"65536\" is not a number from 0 to 65535"},
      {{"--port", "-1"}, 2, "The port \"-1\" is not a number from 0 to 65535"},
      {{"--port=8x"}, 2, "The port \"8x\" is not a number from 0 to 65535"},
      {{"--listen="}, 2, "The option --listen needs an address"},
      {{"--open=yes"}, 2, "The option --open takes no value"},
      {{"-o", "out"}, 2, "Unknown option -o"},
  };
  batch_testing::Folder home;
  for (const auto& c : refused) {
    std::vector<std::string> args = {"serve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0]);
    const batch_testing::RunResult r = batch_testing::run_zephran(args, "", home.path);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, std::string("zephran serve: ") + c.err + " (see zephran serve --help)\n");
    EXPECT_EQ(r.out, "");
  }
  const batch_testing::RunResult help = batch_testing::run_zephran({"serve", "--help"}, "", home.path);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, batch::command_help(*batch::find_command("serve")));
}

}  // namespace
