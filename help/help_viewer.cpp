// The help viewer: a topic of ZEPHRAN.HLP in a centred window that scrolls,
// and the dispatch of help requests from the hot keys and the menus.
#include <algorithm>
#include <cstring>
#include <string>

#include "help/help.h"
#include "help/help_format.h"
#include "help/help_internal.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace help {

namespace {

constexpr int kPageLines = 17;
// The scrolling hint is centred and then overwritten by "Esc-Exit" at its
// start; from this width on the longest hint stays readable beside it.
constexpr int kScrollingWidth = 34;

void memory_box() {
  ui::message_box({"P R O B L E M", "Can Not Process Request!", "Available Memory Exceeded"}, 1, 1);
}

std::string hint_text(int first, int visible, int count, int width) {
  if (count <= kPageLines) return "Esc-Exit";
  std::string hint;
  if (first == 0)
    hint = std::string(1, '\x19') + ",PGDN-More";
  else if (first + visible >= count)
    hint = std::string(1, '\x18') + ",PGUP-More";
  else
    hint = std::string("\x18,\x19") + ",PGUP,PGDN-More";
  std::string line = ui::centre_text(hint, width);
  if (line.size() < 8) line.resize(8, ' ');
  line.replace(0, 8, "Esc-Exit");
  return line;
}

// The window for N lines whose longest has W characters. Lines wider than
// the screen allows are cut at the window's edge; a title wider than the
// lines, the hint line and the scrolling hint widen the window so they stay
// inside the frame and readable.
int run_viewer(const char* name, const char* const* lines, int count) {
  int longest = 0;
  for (int i = 0; i < count; ++i)
    longest = std::max(longest, static_cast<int>(std::strlen(lines[i])));
  int title_length = static_cast<int>(std::strlen(name));
  int W = std::max({longest, title_length - 3, 8});
  if (count > kPageLines) W = std::max(W, kScrollingWidth);
  W = std::min(W, kMaxLineWidth);
  int w = W + 4;
  int h = count < kPageLines ? count + 5 : 22;
  int top = 13 - h / 2;
  int left = 38 - w / 2;
  ui::SavedRegion* saved = ui::save_region(top, left, top + h + 1, left + w + 2);
  if (!saved) {
    memory_box();
    return 0;
  }
  draw_help_frame(top, left, top + h, left + w + 2);
  std::string title = ui::centre_text(std::string(name), w - 1);
  ui::put_text(title.c_str(), ui::screen_offset(top + 1, left + 1), w - 1);

  const int visible = h - 5;
  int first = 0;
  for (;;) {
    for (int i = 0; i < visible; ++i) {
      int line = first + i;
      ui::put_text(line < count ? lines[line] : "", ui::screen_offset(top + 3 + i, left + 3), W);
    }
    std::string hint = hint_text(first, visible, count, W);
    ui::put_text(hint.c_str(), ui::screen_offset(top + h - 1, left + 3), W);

    int16_t key = ui::read_key();
    bool scrolls = count > kPageLines;
    if (key == ui::key::ENTER || key == ui::key::ESC) {
      ui::restore_region(saved);
      return key;
    }
    if (!scrolls) continue;
    if (key == ui::key::PGDN || key == '3') {
      if (first + visible < count) first += visible;
    } else if (key == ui::key::PGUP || key == '9') {
      first = std::max(0, first - visible);
    } else if (key == ui::key::DOWN || key == '2') {
      if (first + visible < count) ++first;
    } else if (key == ui::key::UP || key == '8') {
      if (first > 0) --first;
    }
  }
}

}  // namespace

int show_help(const char* topic) {
  if (!topic) return 0;
  std::string name(topic);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  TopicText text;
  if (!fetch_topic(name.c_str(), text)) return 0;
  HelpState& st = help_state();
  ++st.topics_shown;
  int key = run_viewer(name.c_str(), text.lines, text.count);
  --st.topics_shown;
  release_topic(text);
  return key;
}

void help_viewer(const char* topic) {
  if (!topic) return;
  if (std::strcmp(topic, "TABLE OF CONTENTS") == 0)
    help_table_of_contents(topic);
  else
    show_help(topic);
}

}  // namespace help
