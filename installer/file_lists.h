// The files an installation copies, in the order they are copied, and the
// pieces of the installation paths that the hard-disk and floppy paths share.
#pragma once

#include <string>
#include <vector>

namespace installer {

// On the system disk.
inline const std::vector<std::string>& system_files() {
  static const std::vector<std::string> files = {"ZEPHRAN.EXE", "ZEPWORD.EXE", "ZEPORDER.DOC", "SETCLK.COM"};
  return files;
}
// On the data disk.
inline const std::vector<std::string>& data_files() {
  static const std::vector<std::string> files = {"ZEPEDIT.EXE", "ZEPEDIT.DOC", "ZEPEDIT.HLP", "ZEPHRAN.DAT",
                                                 "ZEPHRAN.HLP"};
  return files;
}
// The sample text, on the data disk.
constexpr const char* SAMPLE_TEXT = "CODEXA.TXT";
constexpr const char* EDITOR_MANUAL = "a:\\ZEPEDIT.DOC";

// Creates a directory of the installation; one that exists already is fine.
void make_folder(const std::string& dos_path);
// The sample text question, centred from first_row on; Y copies the text
// with the command the caller builds from its name.
void ask_sample_text(int first_row, int column, const std::string& copy_command);

}  // namespace installer
