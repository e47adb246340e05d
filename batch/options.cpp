// The command lines of the subcommands: their options, their help texts and
// the one-line errors of a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/batch.h"
#include "batch/batch_internal.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "core/run_state.h"

namespace batch {

namespace {

const char* const kValueHelp =
    "Usage: zephran value [--cypher N | --values SET] [--hyphen on|off] [--words]\n"
    "                     [--format text|csv|json] [-o FILE] [TEXT...]\n"
    "\n"
    "Prints the total of each TEXT as the workbench counts it: every word (a run\n"
    "of word characters) adds its letters' values, a word's own sum wrapping at\n"
    "16 bits as in the workbench. Without TEXT, or with -, each line of standard\n"
    "input is one text. With --words each valued word's value follows.\n";

const char* const kSearchHelp =
    "Usage: zephran search [--cypher N | --values SET] [--hyphen on|off]\n"
    "                      (--value V | --range A-B) [--format phr|csv|json]\n"
    "                      [--scope across|verse|verses]\n"
    "                      [--significance N [--seed S]] [-o FILE] FILE...\n"
    "\n"
    "Finds every phrase of consecutive valued words whose total is V, or each\n"
    "value from A to B, as the workbench's phrase search does; phrases cross\n"
    "line ends. Values run from 1 to 65535. FILE - is standard input.\n"
    "\n"
    "  --format phr   the workbench's phrase report, byte for byte (the default\n"
    "                 for one file)\n"
    "  --format csv   a record a phrase: file,line,word,words,value,phrase (the\n"
    "                 default for several files)\n"
    "  --format json  the same records as a JSON array, one record a line\n"
    "  --scope across   phrases run on across line and verse ends (the default)\n"
    "  --scope verse    a phrase never crosses the end of a verse (a labelled\n"
    "                   line, or a line of an unlabelled text)\n"
    "  --scope verses   runs of whole consecutive verses, each run's total the\n"
    "                   sum of its verses\n"
    "A labelled text holds a verse a line, REFERENCE<TAB>TEXT: the reference is\n"
    "never a word; the phrase report names it after each line number, and csv\n"
    "and json records add ref and end_ref, the references of the first and\n"
    "last words.\n"
    "  --significance N\n"
    "                 instead of the phrases, for each value: the hits, their mean\n"
    "                 and standard deviation over N copies of the text with its\n"
    "                 words shuffled, the empirical p-value and the\n"
    "                 Benjamini-Hochberg adjusted p-value over the range\n"
    "  --seed S       the shuffles' seed (default 1): a run repeats exactly\n";

const char* const kDictionaryHelp =
    "Usage: zephran dictionary [--cypher N | --values SET] [--hyphen on|off]\n"
    "                          [--sort alpha|value] [--merge DIC]\n"
    "                          [--format dic|csv|json] [-o FILE] FILE...\n"
    "\n"
    "Collects the valued words of the texts as the workbench's dictionary build\n"
    "does (one of each, whatever its letter case) and writes them as a .DIC file\n"
    "(one word a line, CR LF), or as csv (word,value) or json records. --merge\n"
    "takes the words of an existing dictionary in too. --sort value orders them\n"
    "by value, words of one value alphabetically.\n";

const char* const kCommonHelp =
    "\n"
    "  --cypher N     the cypher N of the cypher database ZEPHRAN.DAT (in your\n"
    "                 Zephran home, else the package's); without it the built-in\n"
    "                 cypher 6\n"
    "  --values SET   a value set: hebrew-standard, hebrew-great, hebrew-ordinal,\n"
    "                 hebrew-reduced, atbash, greek, english-ordinal,\n"
    "                 english-reduction, english-reverse, sumerian,\n"
    "                 english-standard, or NAME for NAME.VAL in your Zephran home\n"
    "  --charset latin|hebrew|greek\n"
    "                 the character set a UTF-8 text is read in (code page 437,\n"
    "                 862, 737); default latin, or the one holding the most of\n"
    "                 the value set's characters\n"
    "  --hyphen on|off  whether a hyphen joins words (default on)\n"
    "  --maqaf join|split  whether the maqaf of a Hebrew text joins the words on\n"
    "                 its sides (default split: they are two words)\n"
    "  -o FILE        write to FILE (it appears whole at the end of a good run)\n"
    "  --help, --version\n";

const char* help_of(const std::string& command) {
  if (command == "value") return kValueHelp;
  if (command == "search") return kSearchHelp;
  return kDictionaryHelp;
}

bool parse_number(const char* text, uint64_t limit, uint64_t& value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > limit) return false;
  value = v;
  return true;
}

bool parse_format(const std::string& word, Format& f) {
  static const struct {
    const char* name;
    Format format;
  } formats[] = {{"text", Format::text}, {"phr", Format::phr}, {"csv", Format::csv},
                 {"json", Format::json}, {"dic", Format::dic}};
  for (const auto& entry : formats) {
    if (word == entry.name) {
      f = entry.format;
      return true;
    }
  }
  return false;
}

// Which formats a subcommand writes.
bool format_allowed(const std::string& command, Format f) {
  if (f == Format::csv || f == Format::json) return true;
  if (command == "value") return f == Format::text;
  if (command == "search") return f == Format::phr || f == Format::text;
  return f == Format::dic;
}

}  // namespace

void fail(const Options& o, const std::string& what) {
  platform::write_stderr("zephran " + o.command + ": " + what + "\n");
}

bool parse_options(int argc, char** argv, Options& o, bool& answered) {
  answered = false;
  o.command = argv[1];
  bool have_value = false;
  const std::string range_limit = std::to_string(kLargestValue);
  auto wrong = [&](const std::string& what) {
    fail(o, what + " (see zephran " + o.command + " --help)");
    return false;
  };
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // The options that take a value: "--name value" or "--name=value".
    std::string name = a, value;
    bool inline_value = false;
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      name = a.substr(0, a.find('='));
      value = a.substr(a.find('=') + 1);
      inline_value = true;
    }
    auto take = [&](std::string& into) {
      if (inline_value) {
        into = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    const bool takes_value = name == "--cypher" || name == "--values" || name == "--charset" || name == "--hyphen" ||
                             name == "-o" || name == "--output" || name == "--format" ||
                             name == "--value" || name == "--range" || name == "--significance" ||
                             name == "--seed" || name == "--sort" || name == "--merge" ||
                             name == "--scope" || name == "--maqaf";
    if (a == "--help" || a == "-h") {
      std::fputs(help_of(o.command), stdout);
      std::fputs(kCommonHelp, stdout);
      answered = true;
      return true;
    }
    if (a == "--version") {
      std::printf("zephran %s\n", core::REVISION);
      answered = true;
      return true;
    }
    if (a == "--words" && o.command == "value") {
      o.words = true;
      continue;
    }
    if (a == "--") {
      for (++i; i < argc; ++i) o.inputs.push_back(argv[i]);
      break;
    }
    if (!takes_value) {
      if (a.size() > 1 && a[0] == '-') return wrong("unknown option " + a);
      o.inputs.push_back(a);
      continue;
    }
    if (!take(value)) return wrong("option " + name + " needs a value");
    uint64_t n = 0;
    if (name == "--cypher") {
      if (!o.value_set.empty()) return wrong("--cypher and --values exclude each other");
      if (!parse_number(value.c_str(), INT32_MAX, n) || n < 1)
        return wrong("the cypher number \"" + value + "\" is not a number from 1 up");
      o.cypher = static_cast<int32_t>(n);
    } else if (name == "--values") {
      if (o.cypher != 0) return wrong("--cypher and --values exclude each other");
      if (value.empty()) return wrong("--values needs the name of a value set");
      o.value_set = value;
    } else if (name == "--charset") {
      if (value == "latin") o.charset = core::Charset::latin;
      else if (value == "hebrew") o.charset = core::Charset::hebrew;
      else if (value == "greek") o.charset = core::Charset::greek;
      else return wrong("--charset takes latin, hebrew or greek, not \"" + value + "\"");
      o.charset_given = true;
    } else if (name == "--hyphen") {
      if (value != "on" && value != "off") return wrong("--hyphen takes on or off, not \"" + value + "\"");
      o.hyphen = value == "on";
    } else if (name == "--maqaf") {
      if (value != "join" && value != "split") return wrong("--maqaf takes join or split, not \"" + value + "\"");
      o.maqaf_joins = value == "join";
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) return wrong("-o needs a file name");
      o.output = value;
    } else if (name == "--format") {
      Format f;
      if (!parse_format(value, f) || !format_allowed(o.command, f))
        return wrong("the format \"" + value + "\" is not one of " + o.command + "'s");
      o.format = f;
    } else if ((name == "--value" || name == "--range") && o.command == "search") {
      if (have_value) return wrong("give one --value or --range");
      have_value = true;
      uint64_t a_value = 0, b_value = 0;
      if (name == "--value") {
        if (!parse_number(value.c_str(), UINT64_MAX, a_value) || a_value < 1 || a_value > kLargestValue)
          return wrong("the value \"" + value + "\" is not a number from 1 to " + range_limit);
        b_value = a_value;
      } else {
        const size_t dash = value.find('-');
        if (dash == std::string::npos || !parse_number(value.substr(0, dash).c_str(), UINT64_MAX, a_value) ||
            !parse_number(value.substr(dash + 1).c_str(), UINT64_MAX, b_value))
          return wrong("the range \"" + value + "\" is not written A-B");
        if (a_value < 1 || b_value > kLargestValue)
          return wrong("the range \"" + value + "\" leaves the values 1 to " + range_limit);
        if (b_value < a_value) return wrong("the range \"" + value + "\" ends before it starts");
      }
      o.first_value = static_cast<uint32_t>(a_value);
      o.last_value = static_cast<uint32_t>(b_value);
    } else if (name == "--significance" && o.command == "search") {
      if (!parse_number(value.c_str(), 10000000, n) || n < 1)
        return wrong("the number of shuffles \"" + value + "\" is not a number from 1 to 10000000");
      o.shuffles = static_cast<uint32_t>(n);
    } else if (name == "--seed" && o.command == "search") {
      if (!parse_number(value.c_str(), UINT64_MAX, n)) return wrong("the seed \"" + value + "\" is not a number");
      o.seed = n;
    } else if (name == "--scope" && o.command == "search") {
      if (value == "across") o.scope = engine::Scope::across;
      else if (value == "verse") o.scope = engine::Scope::verse;
      else if (value == "verses") o.scope = engine::Scope::verses;
      else return wrong("--scope takes across, verse or verses, not \"" + value + "\"");
    } else if (name == "--sort" && o.command == "dictionary") {
      if (value != "alpha" && value != "value") return wrong("--sort takes alpha or value, not \"" + value + "\"");
      o.sort_by_value = value == "value";
    } else if (name == "--merge" && o.command == "dictionary") {
      o.merge = value;
    } else {
      return wrong("unknown option " + name);
    }
  }
  if (o.command == "search") {
    if (!have_value) return wrong("give the value with --value V or --range A-B");
    if (o.inputs.empty()) return wrong("name the text files to search (- for standard input)");
    if (o.format == Format::none) o.format = o.shuffles > 0 ? Format::text : o.inputs.size() == 1 ? Format::phr : Format::csv;
    if (o.shuffles > 0 && o.format == Format::phr) return wrong("--significance writes text, csv or json");
    if (o.shuffles == 0 && o.format == Format::text) return wrong("the format text goes with --significance");
  } else if (o.command == "dictionary") {
    if (o.inputs.empty() && o.merge.empty()) return wrong("name the text files (- for standard input)");
    if (o.format == Format::none) o.format = Format::dic;
  } else if (o.format == Format::none) {
    o.format = Format::text;
  }
  return true;
}

bool is_subcommand(const char* word) {
  return word != nullptr &&
         (std::strcmp(word, "value") == 0 || std::strcmp(word, "search") == 0 ||
          std::strcmp(word, "dictionary") == 0 || std::strcmp(word, "text") == 0);
}

int run(int argc, char** argv) {
  if (std::strcmp(argv[1], "text") == 0) return run_text(argc, argv);
  Options o;
  bool answered = false;
  if (!parse_options(argc, argv, o, answered)) return kUsageError;
  if (answered) return 0;
  platform::init_command_line();
  // The pool's budget guards the workbench's screens; a run over a whole
  // library is held only by the machine's memory.
  platform::set_pool_budget(size_t{1} << 40);
  if (!set_values(o)) return kFileError;
  if (o.command == "value") return run_value(o);
  if (o.command == "search") return o.shuffles > 0 ? run_significance(o) : run_search(o);
  return run_dictionary(o);
}

}  // namespace batch
