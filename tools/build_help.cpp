// Builds the help file ZEPHRAN.HLP from the help sources: every *.TXT file of
// a source directory (format in data/help/README).
//   build_help <source directory> <output file>
// The files are reached through the platform's drive layer: the source
// directory becomes drive S: and the output's directory drive O:.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "help/help.h"
#include "platform/platform.h"

namespace {

// Returns 1 so that main can report a problem and end with that exit code in a single return
// statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "build_help: %s\n", message.c_str());
  return 1;
}

// Appends to out without clearing it, so the caller passes an empty string; after a false return
// out may already hold part of the file.
bool read_all(const std::string& dos_path, std::string& out) {
  platform::Stream* s = platform::open_stream(dos_path, "rb");
  if (!s) return false;
  char buffer[4096];
  size_t n;
  while ((n = platform::read_stream(s, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  // A read of 0 bytes ends the loop at the end of the file and on an error alike, so the error
  // state is asked for while the stream is still open.
  bool bad = platform::stream_error(s);
  // The close comes first in the condition, so it runs even after a bad read.
  return platform::close_stream(s) == 0 && !bad;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: build_help <source directory> <output ZEPHRAN.HLP>");
  std::string source = argv[1];
  std::string output = argv[2];
  std::string out_dir = ".", out_name = output;
  // "out/ZEPHRAN.HLP" splits into "out" and "ZEPHRAN.HLP"; a name without a slash stays in ".",
  // and "/ZEPHRAN.HLP" keeps "/", where the substring would be empty.
  size_t slash = output.find_last_of('/');
  if (slash != std::string::npos) {
    out_dir = slash == 0 ? "/" : output.substr(0, slash);
    out_name = output.substr(slash + 1);
  }
  if (!platform::valid_dos_name(out_name))
    return fail("the output file needs an 8.3 name such as ZEPHRAN.HLP: " + out_name);

  platform::init_headless();
  platform::map_drive('S', source);
  platform::map_drive('O', out_dir);

  std::vector<std::string> names;
  platform::FindData data;
  for (int r = platform::find_first("S:\\*.TXT", 0, data); r == 0; r = platform::find_next(data))
    names.push_back(data.name());
  if (names.empty()) return fail("no *.TXT help sources in " + source);
  // Sorting makes the order of parsing independent of the order in which the directory lists its
  // files.
  std::sort(names.begin(), names.end());

  std::vector<help::HelpTopic> topics;
  for (const std::string& name : names) {
    std::string text, error;
    if (!read_all("S:\\" + name, text)) return fail("cannot read " + source + "/" + name);
    if (!help::parse_help_source(text, name, topics, error)) return fail(error);
  }
  // The whole help file is built in memory before the output is opened, so a source error leaves
  // an earlier output file untouched.
  std::string file, error;
  if (!help::build_help_file(topics, file, error)) return fail(error);

  platform::Stream* s = platform::open_stream("O:\\" + out_name, "wb");
  if (!s) return fail("cannot create " + output);
  bool ok = platform::write_stream(s, file.data(), file.size()) == file.size();
  if (platform::close_stream(s) != 0 || !ok) return fail("cannot write " + output);
  std::printf("build_help: %zu topics from %zu sources, %zu bytes\n", topics.size(), names.size(),
              file.size());
  return 0;
}
