// The workbench's instances of the value tables and the working text, and
// its character set, which the options hold and the screen shows.
#include "text/working_text.h"

#include "core/run_state.h"
#include "platform/platform.h"

namespace text {

ValueTables& values() {
  static ValueTables tables;
  return tables;
}

TextBuffer& text_buffer() {
  static TextBuffer buffer;
  return buffer;
}

namespace {

void (*charset_changed)() = nullptr;

}  // namespace

Charset current_charset() { return core::options().charset; }

void apply_charset_to_screen() { platform::set_screen_code_page(code_page_of(current_charset())); }

void choose_charset(Charset set) {
  if (core::options().charset == set) return;
  core::options().charset = set;
  core::options_change();
  apply_charset_to_screen();
  if (charset_changed != nullptr) charset_changed();
}

void set_charset_changed_hook(void (*hook)()) { charset_changed = hook; }

bool text_from_utf8() { return text_buffer().from_utf8; }

std::string report_bytes(const std::string& codes) { return report_bytes(codes, text_from_utf8(), current_charset()); }

}  // namespace text
