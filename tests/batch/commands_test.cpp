// The table of subcommands and options against what is written about them:
// the man page and the README name every subcommand, every option and every
// built-in value set, and the help of each subcommand is made from its rows.
#include <gtest/gtest.h>

#include <string>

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
      {"zephran se", "search"},
      {"zephran search --ran", "--range"},
      {"zephran value --ran", ""},  // search's option, not value's
      {"zephran search --hyphen o", "on off"},
      {"zephran dictionary --format ", "dic csv json"},
      {"zephran value --values hebrew-s", "hebrew-standard hebrew-square hebrew-square-word"},
      {"zephran value --values hebrew-st", "hebrew-standard"},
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
}

}  // namespace
