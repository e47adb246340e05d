// Helpers of the help tests: help files built from topics or laid out byte by
// byte, installed on the session's drive, and the screen of a viewer that is
// still waiting for a key.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"
#include "help/help.h"
#include "help/help_format.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/session.h"

namespace help_testing {

// A file made of raw topic bodies (already NUL-separated), laid out as the
// format says; the names must come sorted.
inline std::string raw_help_file(const std::vector<std::pair<std::string, std::string>>& topics,
                                 const char* revision = "1.11") {
  std::string file(help::kIndexOffset + topics.size() * help::kEntrySize, '\0');
  file[help::kCountOffset] = static_cast<char>(topics.size() & 0xFF);
  file[help::kCountOffset + 1] = static_cast<char>((topics.size() >> 8) & 0xFF);
  std::memcpy(&file[help::kRevisionOffset], revision, 4);
  help::help_scramble(reinterpret_cast<uint8_t*>(&file[help::kRevisionOffset]), 4);
  for (size_t i = 0; i < topics.size(); ++i) {
    size_t e = help::kIndexOffset + i * help::kEntrySize;
    std::memcpy(&file[e], topics[i].first.data(), std::min<size_t>(topics[i].first.size(), 36));
    uint32_t offset = static_cast<uint32_t>(file.size());
    for (int b = 0; b < 4; ++b) file[e + 36 + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    uint16_t length = static_cast<uint16_t>(topics[i].second.size());
    file[e + 40] = static_cast<char>(length & 0xFF);
    file[e + 41] = static_cast<char>(length >> 8);
    std::string body = topics[i].second;
    help::help_scramble(reinterpret_cast<uint8_t*>(body.data()), body.size());
    file += body;
  }
  help::help_scramble(reinterpret_cast<uint8_t*>(&file[help::kIndexOffset]),
                      topics.size() * help::kEntrySize);
  return file;
}

// Lines joined as a topic body.
inline std::string body_of(const std::vector<std::string>& lines) {
  std::string b;
  for (const std::string& l : lines) {
    b += l;
    b.push_back('\0');
  }
  return b;
}

// A built help file from topics; the table of contents is added when the
// topics have none.
inline std::string built_help_file(std::vector<help::HelpTopic> topics) {
  bool has_contents = false;
  for (const auto& t : topics) has_contents |= t.name == "TABLE OF CONTENTS";
  if (!has_contents) {
    help::HelpTopic contents{"TABLE OF CONTENTS", {"++Everything"}};
    for (const auto& t : topics)
      if (contents.lines.size() < 18) contents.lines.push_back(t.name);
    topics.push_back(contents);
  }
  std::string file, error;
  if (!help::build_help_file(topics, file, error)) return "build failed: " + error;
  return file;
}

inline void reset_help() {
  help::release_help_index();
  help::help_state() = help::HelpState{};
}

// Session with the home directory C:\ZEPHRAN\ and a fresh help state.
struct HelpSession : testing_support::Session {
  HelpSession() {
    std::strcpy(core::run_state().home_directory, "C:\\ZEPHRAN\\");
    reset_help();
  }
  ~HelpSession() { reset_help(); }
  void install(const std::string& bytes) {
    write_file("ZEPHRAN/ZEPHRAN.HLP", bytes);
    help::check_help_header();
  }
};

// Runs f until the key script runs out inside it; true when it did (the
// screen then shows what was up while the last key was waited for).
template <class F>
bool stops_waiting(F f) {
  try {
    f();
  } catch (const platform::ScriptExhausted&) {
    return true;
  }
  return false;
}

}  // namespace help_testing
