// The ZEPHRAN.CFG layout: the settings record as 418 little-endian bytes,
// written field by field, and read back while whole fields remain.
#include <cstring>

#include "core/run_state.h"

namespace core {

namespace {

constexpr int DIR_SIZE = 64;

void put16(std::string& out, int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}
void put32(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Reads fields in file order while whole fields remain; a field the bytes
// end inside keeps its current value, as do all after it.
struct FieldReader {
  const std::string& bytes;
  size_t at = 0;
  bool take(void* field, size_t size) {
    if (at + size > bytes.size()) {
      at = bytes.size();
      return false;
    }
    std::memcpy(field, bytes.data() + at, size);
    at += size;
    return true;
  }
  void word(int16_t& v) {
    uint8_t b[2];
    if (take(b, 2)) v = static_cast<int16_t>(b[0] | (b[1] << 8));
  }
  void dword(int32_t& v) {
    uint8_t b[4];
    if (take(b, 4)) v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
  }
  void byte(uint8_t& v) { take(&v, 1); }
  void directory(char* field) {
    char b[DIR_SIZE];
    if (!take(b, DIR_SIZE)) return;
    std::memcpy(field, b, DIR_SIZE);
    field[DIR_SIZE - 1] = '\0';  // a field without a terminator is cut at 63 bytes
  }
};

}  // namespace

std::string settings_bytes(const Settings& s, const char* version) {
  std::string out;
  out.reserve(SETTINGS_FILE_SIZE);
  // Four bytes without a terminator; a shorter version is padded with zeros.
  char v[4] = {};
  const char* text = version ? version : REVISION;
  std::memcpy(v, text, strnlen(text, sizeof v));
  out.append(v, 4);
  put16(out, s.page_length);
  put16(out, s.right_margin);
  put16(out, s.printer_port);
  put16(out, s.line_feed);
  put16(out, s.sound_on);
  put16(out, s.hyphen_mode);
  put32(out, s.cypher_number);
  for (const char* dir : {s.spreadsheet_dir, s.dictionary_dir, s.phrase_dir, s.word_view_dir, s.text_dir, s.editor_dir}) {
    char field[DIR_SIZE] = {};
    std::strncpy(field, dir, DIR_SIZE - 1);
    out.append(field, DIR_SIZE);
  }
  for (int16_t w : s.display_memory) put16(out, w);
  put16(out, s.block_view_choice);
  put16(out, s.line_view_choice);
  out += static_cast<char>(s.slow_screen);
  out += static_cast<char>(s.phrase_device_choice);
  return out;
}

void settings_from_bytes(const std::string& bytes, Settings& s, char version[5]) {
  std::memset(version, 0, 5);
  FieldReader r{bytes};
  r.take(version, 4);
  r.word(s.page_length);
  r.word(s.right_margin);
  r.word(s.printer_port);
  r.word(s.line_feed);
  r.word(s.sound_on);
  r.word(s.hyphen_mode);
  r.dword(s.cypher_number);
  r.directory(s.spreadsheet_dir);
  r.directory(s.dictionary_dir);
  r.directory(s.phrase_dir);
  r.directory(s.word_view_dir);
  r.directory(s.text_dir);
  r.directory(s.editor_dir);
  for (int16_t& w : s.display_memory) r.word(w);
  r.word(s.block_view_choice);
  r.word(s.line_view_choice);
  r.byte(s.slow_screen);
  r.byte(s.phrase_device_choice);
}

}  // namespace core
