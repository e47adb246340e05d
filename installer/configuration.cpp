// The first ZEPHRAN.CFG of an installation: the workbench's settings record
// with the installer's values and the directories of the chosen layout.
#include <cstring>
#include <iterator>

#include "core/run_state.h"
#include "installer/file_lists.h"
#include "installer/installer.h"
#include "platform/platform.h"

namespace installer {

namespace {

void set_folder(char* field, const std::string& value) {
  std::memset(field, 0, 64);
  std::strncpy(field, value.c_str(), 63);
}

}  // namespace

core::Settings first_settings() {
  const InstallerState& s = state();
  // A new record holds the defaults of a first start; only the folders of
  // the chosen layout and the screen speed come from the installation.
  core::Settings out;
  set_folder(out.spreadsheet_dir, s.spreadsheet_dir);
  set_folder(out.dictionary_dir, s.dictionary_dir);
  set_folder(out.phrase_dir, s.phrase_dir);
  set_folder(out.word_view_dir, s.word_view_dir);
  set_folder(out.text_dir, s.text_dir);
  set_folder(out.editor_dir, s.editor_dir);
  out.slow_screen = s.slow_screen;
  return out;
}

void set_home_folders(InstallerState& s, const std::string& home) {
  s.home_directory = home;
  std::string* dirs[] = {&s.text_dir, &s.dictionary_dir, &s.phrase_dir, &s.spreadsheet_dir, &s.word_view_dir};
  static_assert(std::size(kWorkFolders) == std::size(dirs));
  for (size_t i = 0; i < std::size(dirs); ++i) *dirs[i] = home + kWorkFolders[i] + "\\";
  s.editor_dir = home;
}

void write_first_configuration(const std::string& home) {
  const std::string path = home + core::CONFIG_NAME;
  // Written beside it first and put in its place by one rename, as the
  // workbench saves it: a settings file of an earlier installation is never
  // lost to a failed write.
  const std::string work = home + core::CONFIG_WORK_NAME;
  const std::string bytes = core::settings_bytes(first_settings(), "1.11");
  platform::Stream* file = platform::open_stream(work, "wb");
  bool written = file != nullptr && platform::write_stream(file, bytes.data(), bytes.size()) == bytes.size();
  if (file != nullptr && platform::close_stream(file) != 0) written = false;
  if (!written || platform::replace_file(work, path) != 0) {
    platform::remove_file(work);
    step_failed("Can Not Write " + path);
  }
}

}  // namespace installer
