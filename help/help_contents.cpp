// The table of contents: the topic "TABLE OF CONTENTS" turned into a menu of
// chapters, each a menu of the topics it names.
#include <cstring>
#include <string>
#include <vector>

#include "help/help.h"
#include "help/help_internal.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace help {

namespace {

constexpr const char* kContents = "TABLE OF CONTENTS";
// The menu window fits the 25-row screen for 17 entries; longer lists are
// cut there (the help file builder refuses them in the first place).
constexpr int kMaxMenuEntries = 17;
constexpr int kMaxNameLength = 35;

struct HelpChapter {
  std::string name;
  std::vector<std::string> topics;
};

std::string cut_name(const char* text) {
  std::string name(text);
  if (name.size() > static_cast<size_t>(kMaxNameLength)) name.resize(kMaxNameLength);
  return name;
}

std::vector<HelpChapter> build_chapters(const TopicText& text) {
  std::vector<HelpChapter> chapters;
  for (int i = 0; i < text.count; ++i) {
    const char* line = text.lines[i];
    if (std::strncmp(line, "++", 2) == 0) {
      chapters.push_back(HelpChapter{cut_name(line + 2), {}});
    } else if (!chapters.empty()) {
      chapters.back().topics.push_back(cut_name(line));
    }
  }
  if (chapters.size() > static_cast<size_t>(kMaxMenuEntries)) chapters.resize(kMaxMenuEntries);
  for (HelpChapter& c : chapters)
    if (c.topics.size() > static_cast<size_t>(kMaxMenuEntries)) c.topics.resize(kMaxMenuEntries);
  return chapters;
}

// One menu window of the table of contents; the choice_list result.
int menu_window(const std::string& title, const std::vector<std::string>& entries,
                const char* footer, ui::MenuPosition& position) {
  int n = static_cast<int>(entries.size());
  int h = n + 5;
  int top = 13 - h / 2;
  const int left = 16;
  ui::SavedRegion* saved = ui::save_region(top, left, top + h, left + 47);
  draw_help_frame(top, left, top + h, left + 47);
  std::string t = ui::centre_text(title, 44);
  ui::put_text(t.c_str(), ui::screen_offset(top + 1, 17), 44);
  ui::MenuList items;
  items.push_back(title);
  for (int i = 0; i < n; ++i) {
    ui::put_text(entries[i].c_str(), ui::screen_offset(top + 3 + i, 22), 38);
    items.push_back(entries[i]);
  }
  std::string f = ui::centre_text(std::string(footer), 44);
  ui::put_text(f.c_str(), ui::screen_offset(top + n + 4, 17), 40);
  int result = ui::choice_list(top + 3, 22, n, items, position, 0, 0, 0, 36);
  ui::restore_region(saved);
  return result;
}

}  // namespace

int help_table_of_contents(const char* title) {
  HelpState& st = help_state();
  if (!title || !*title || st.contents_open || st.topics_shown) return 0;
  TopicText text;
  if (!fetch_topic(kContents, text)) return 0;
  std::vector<HelpChapter> chapters = build_chapters(text);
  release_topic(text);
  if (chapters.empty()) {
    problem_box_not_available();
    return 0;
  }
  st.contents_open = 1;

  std::vector<std::string> chapter_names;
  for (const HelpChapter& c : chapters) chapter_names.push_back(c.name);
  ui::MenuPosition chapter_pos{1, 1};
  for (;;) {
    int chapter = menu_window(title, chapter_names, "ESC - Exit Table of Contents", chapter_pos);
    if (chapter < 1 || chapter > static_cast<int>(chapters.size())) break;
    chapter_pos.sub = static_cast<int16_t>(chapter);
    const HelpChapter& c = chapters[chapter - 1];
    // A chapter that names no topics has nothing to open: the chapter menu
    // stays.
    if (c.topics.empty()) {
      ui::beep();
      continue;
    }
    ui::MenuPosition pos{1, 1};
    for (;;) {
      int topic = menu_window(c.name, c.topics, "ESC - Return to Table of Contents", pos);
      if (topic < 1 || topic > static_cast<int>(c.topics.size())) break;
      pos.sub = static_cast<int16_t>(topic);
      if (show_help(c.topics[topic - 1].c_str()) == ui::key::ENTER) break;
    }
  }
  st.contents_open = 0;
  return 1;
}

}  // namespace help
