/*
 * Gives each test its own headless machine and turns the resulting screen into strings that can be
 * compared. A Session maps drive C: to a temporary directory, where tests place files before a run
 * and read them afterwards. The screen functions all read the platform's current cells, so they
 * show the latest run and need the platform set up first.
 */
#include "platform/testing.h"
#include "support/session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/run_state.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {
std::string make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "zeptest-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place; a failure gives an empty string.
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}
}  // namespace

Session::Session() {
  platform::init_headless();
  root = make_temp_dir();
  platform::map_drive('C', root);
  fs::create_directories(fs::path(root) / "ZEPHRAN");
  // Drives count from 0 for A:, so 2 is C:.
  platform::set_current_drive(2);
  platform::headless_set_program_path("C:\\ZEPHRAN\\ZEPWORD.EXE");
  core::run_state() = core::RunState{};
  platform::set_screen_code_page(437);
}

Session::~Session() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root, ec);
  for (const auto& d : extra_) fs::remove_all(d, ec);
}

std::string Session::add_drive(char letter) {
  std::string dir = make_temp_dir();
  extra_.push_back(dir);
  platform::map_drive(letter, dir);
  return dir;
}

std::string Session::host(const std::string& relative) const {
  return (fs::path(root) / relative).string();
}

void Session::write_file(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(root) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string Session::read_file(const std::string& relative) const {
  std::ifstream in(fs::path(root) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Session::exists(const std::string& relative) const {
  return fs::exists(fs::path(root) / relative);
}

std::string row_text(int row) { return cells_text(row, 0, 80); }

std::string cells_text(int row, int column, int n) {
  std::string s;
  const uint16_t* cells = platform::screen_cells();
  // The low byte of a cell is its character, the high byte its attribute: 0x7041 is a reversed A.
  for (int c = column; c < column + n && c < 80; ++c) s += static_cast<char>(cells[row * 80 + c] & 0xFF);
  return s;
}

uint8_t attribute_at(int row, int column) {
  return static_cast<uint8_t>(platform::screen_cells()[row * 80 + column] >> 8);
}

std::string reverse_map(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += attribute_at(row, c) == 0x70 ? '#' : '.';
  return s;
}

std::string screen_dump() {
  std::string s;
  for (int r = 0; r < 25; ++r) {
    std::string line = row_text(r);
    for (char& ch : line) {
      unsigned char u = static_cast<unsigned char>(ch);
      // Replaced one for one, so columns stay aligned.
      if (u < 32 || u > 126) ch = '?';
    }
    s += line + "\n";
  }
  return s;
}

}  // namespace testing_support
