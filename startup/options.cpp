// ZEPHRAN.OPT: the choices the settings record has no room for. ZEPHRAN.CFG
// keeps its 418 bytes for older installations; this file is plain text, so
// it is read by key and a key it does not know (written by a later
// revision) is passed over.
#include "startup/options.h"

#include <cstring>

#include "devices/errors.h"
#include "platform/platform.h"
#include "core/run_state.h"
#include "engine/text/charset.h"

namespace startup {

namespace {

constexpr const char* OPTIONS_NAME = "ZEPHRAN.OPT";
constexpr const char* OPTIONS_WORK_NAME = "ZEPHRAN.ONW";
// Anything longer is not a file this program wrote.
constexpr size_t kOptionsLimit = 4096;
constexpr size_t kValueSetNameLimit = 64;

struct OptionsFileState {
  uint32_t saved_at = 0;  // options_changed when the file was last read or written
};
OptionsFileState& file_state() {
  static OptionsFileState s;
  return s;
}

std::string home_path(const char* name) { return std::string(core::run_state().home_directory) + name; }

// A value set's name is printable ASCII without blanks at its ends.
bool usable_name(const std::string& name) {
  if (name.empty() || name.size() > kValueSetNameLimit) return false;
  for (unsigned char c : name) {
    if (c < 32 || c > 126) return false;
  }
  return name.front() != ' ' && name.back() != ' ';
}

}  // namespace

std::string options_text(const core::Options& options) {
  std::string out = std::string("charset=") + text::charset_key(options.charset) + "\n";
  if (usable_name(options.value_set)) out += "values=" + options.value_set + "\n";
  // Written only when set, so the file of a user who never set it stays.
  if (options.maqaf_joins) out += "maqaf=join\n";
  return out;
}

core::Options options_from_text(const std::string& text) {
  core::Options options;
  if (text.size() > kOptionsLimit || text.find('\0') != std::string::npos) return options;
  // An editor may have put a byte order mark in front.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "charset") {
      text::charset_of_key(value, options.charset);
    } else if (key == "values") {
      options.value_set = usable_name(value) ? value : std::string();
    } else if (key == "maqaf") {
      options.maqaf_joins = value == "join";
    }
  }
  return options;
}

void load_options() {
  core::Options& options = core::options();
  options = core::Options{};
  devices::install_critical_handler();
  platform::Stream* in = platform::open_stream(home_path(OPTIONS_NAME), "rb");
  devices::critical_error().pending = 0;
  if (in != nullptr) {
    std::string bytes(kOptionsLimit + 1, '\0');
    size_t got = platform::read_stream(in, bytes.data(), bytes.size());
    bool failed = platform::stream_error(in);
    platform::close_stream(in);
    bytes.resize(got);
    if (!failed) options = options_from_text(bytes);
  }
  // A save cut off before its rename left its scratch file: the options
  // in force are the ones under the real name.
  const std::string work = home_path(OPTIONS_WORK_NAME);
  if (platform::file_attributes(work) >= 0) platform::remove_file(work);
  devices::remove_critical_handler();
  file_state().saved_at = core::run_state().options_changed;
}

void save_options() {
  const uint32_t changed = core::run_state().options_changed;
  if (changed == file_state().saved_at) return;
  const std::string path = home_path(OPTIONS_NAME);
  const std::string work = home_path(OPTIONS_WORK_NAME);
  const std::string bytes = options_text(core::options());
  devices::install_critical_handler();
  // One rename over the old file, the new one on the disk first: the name
  // holds the old options or the new ones at every moment.
  const bool written = devices::save_or_report(work.c_str(), path.c_str(), bytes) == 0;
  devices::remove_critical_handler();
  if (written) file_state().saved_at = changed;
}

}  // namespace startup
