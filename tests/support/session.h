// Helpers shared by the tests: a headless machine with temporary drives, the
// screen as text, and files on the host side of a drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A fresh headless platform with drive C: mapped to a new empty temporary
// directory (removed when the session ends) and the program path
// C:\ZEPHRAN\ZEPWORD.EXE. Also resets the run state of the workbench.
struct Session {
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::string root;  // host directory of drive C:
  // Maps another drive letter to a new temporary directory and returns it.
  std::string add_drive(char letter);
  // Host path of a path relative to drive C:'s root ("ZEPHRAN/ZEPHRAN.CFG").
  std::string host(const std::string& relative) const;
  void write_file(const std::string& relative, const std::string& bytes) const;
  std::string read_file(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::vector<std::string> extra_;
};

// The characters of one screen row (80, code page 437 bytes as chars).
std::string row_text(int row);
// The characters of cells [column, column+n) of a row.
std::string cells_text(int row, int column, int n);
// The attribute of one cell.
uint8_t attribute_at(int row, int column);
// Columns of a row whose attribute is reverse (0x70), as a string of
// '#' (reverse) and '.' (other) over 80 columns.
std::string reverse_map(int row);
// The whole screen as 25 lines, for failure messages.
std::string screen_dump();

}  // namespace testing_support
