// Reading ZEPHRAN.DAT: finding it along the DOS PATH or in the home
// directory, checking what it holds, and making one of its cyphers current.
// A file that does not hold together is treated like one of another
// revision: the built-in cypher takes over and the user is told.
#include <cstdio>
#include <cstring>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "cypher/value_sets.h"
#include "devices/data_file.h"
#include "devices/errors.h"
#include "platform/platform.h"
#include "ui/windows.h"

namespace cypher {

namespace {

constexpr const char* DATABASE_NAME = "ZEPHRAN.DAT";

int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t get16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

platform::Stream* open_cypher_database() {
  return devices::open_data_file(cypher_state().database_path, DATABASE_NAME, 127);
}

bool read_exact(platform::Stream* s, long at, void* buffer, size_t bytes) {
  if (platform::stream_seek(s, at, SEEK_SET) != 0) return false;
  return platform::read_stream(s, buffer, bytes) == bytes;
}

enum class Header { good, wrong_revision, corrupt };

struct Database {
  platform::Stream* stream = nullptr;
  long size = 0;
  CypherGroup groups[GROUP_COUNT];
};

Header read_cypher_header(Database& db) {
  platform::Stream* s = db.stream;
  if (platform::stream_seek(s, 0, SEEK_END) != 0) return Header::corrupt;
  db.size = platform::stream_tell(s);
  uint8_t header[HEADER_SIZE];
  if (db.size < HEADER_SIZE || !read_exact(s, 0, header, sizeof header)) {
    // Too short even for the revision: as good as any foreign file.
    return db.size < 4 ? Header::wrong_revision : Header::corrupt;
  }
  if (std::memcmp(header, DATABASE_REVISION, 4) != 0) return Header::wrong_revision;
  int32_t count = get32(header + 4);
  int32_t table = get32(header + 8);
  if (count < 1 || table < HEADER_SIZE ||
      static_cast<long>(table) + GROUP_COUNT * GROUP_SIZE > db.size)
    return Header::corrupt;
  uint8_t raw[GROUP_COUNT * GROUP_SIZE];
  if (!read_exact(s, table, raw, sizeof raw)) return Header::corrupt;
  for (int k = 0; k < GROUP_COUNT; ++k) {
    const uint8_t* g = raw + k * GROUP_SIZE;
    db.groups[k].first = get32(g);
    db.groups[k].last = get32(g + 4);
    db.groups[k].step_count = get16(g + 8);
    db.groups[k].record_size = get16(g + 14);
    db.groups[k].offset = get32(g + 16);
  }
  cypher_state().highest_number = count - 1;
  return Header::good;
}

// The steps of cypher n and its group number; false when the database does
// not hold a sound record for it.
bool find_cypher(Database& db, int32_t n, StepList& steps, int& k) {
  for (k = 1; k <= GROUP_COUNT; ++k) {
    const CypherGroup& g = db.groups[k - 1];
    if (g.first <= n && n <= g.last) break;
  }
  if (k > GROUP_COUNT) return false;
  const CypherGroup& g = db.groups[k - 1];
  int step_count = g.step_count & 0xFF;
  if (g.record_size < 1 || g.record_size > MAX_RECORD_SIZE || step_count < 1 ||
      step_count * 5 > g.record_size * 8 || g.offset < 0)
    return false;
  long long at = static_cast<long long>(g.offset) +
                 static_cast<long long>(n - static_cast<long long>(g.first)) * g.record_size;
  if (at + g.record_size > db.size) return false;
  uint8_t record[MAX_RECORD_SIZE] = {};
  if (!read_exact(db.stream, static_cast<long>(at), record, g.record_size)) return false;
  steps = unpack_steps(record, g.record_size, step_count);
  for (int i = 0; i < step_count; ++i)
    if (steps[i] > 25) return false;
  // A record must hold a cycle of its group's length.
  for (int i = 0; i < k; ++i)
    if (i >= 32 || steps[i] == 0) return false;
  return true;
}

void make_builtin_current() {
  CypherState& st = cypher_state();
  forget_value_set();
  std::memcpy(st.letter_values, BUILTIN_VALUES, sizeof st.letter_values);
  st.cycle_text = "11";
  st.iteration_text = "11";
  st.number = BUILTIN_NUMBER;
  core::settings().cypher_number = BUILTIN_NUMBER;
  apply_letter_values(st.letter_values);
}

void missing_box() {
  ui::message_box({"P R O B L E M", "Your ZEPHRAN.DAT", "File is missing!", " ",
                   "The Cypher Selection Option", "requires this file to be in",
                   "the ZEPHRAN directory", "or On the", "Environmental Search Path",
                   "(see your DOS manual)", " ", "No Alternate Cyphers", "are Availiable!"},
                  1, 1);
}

void revision_box() {
  ui::message_box({"P R O B L E M", "Your Cypher Database \"ZEPHRAN.DAT\"", "is either Corrupted",
                   "Or", "is not Compatible with Your", "Current Revision of ZEPHRAN", " ",
                   "No Alternate Cyphers", "are Availiable!"},
                  1, 1);
}

int fail_to_builtin(bool found) {
  make_builtin_current();
  if (!core::run_state().first_start) {
    if (found && cypher_state().revision_mismatch)
      revision_box();
    else
      missing_box();
  }
  return -1;
}

}  // namespace

int load_cypher(int32_t number) {
  CypherState& st = cypher_state();
  // A settings file with no sensible number gets the built-in one's.
  if (number < 1) number = BUILTIN_NUMBER;
  st.revision_mismatch = 0;
  Database db;
  db.stream = open_cypher_database();
  int result = 0;
  if (!db.stream) {
    result = fail_to_builtin(false);
  } else {
    Header h = read_cypher_header(db);
    if (h != Header::good) {
      st.revision_mismatch = 1;
      result = fail_to_builtin(true);
    } else if (static_cast<uint32_t>(number) > static_cast<uint32_t>(st.highest_number)) {
      ui::message_box({"P R O B L E M", "Request Exceeds Maximum Number", "of Cyphers Availiable!"},
                      1, 1);
      result = -1;
    } else {
      StepList steps;
      int k = 0;
      if (!find_cypher(db, number, steps, k)) {
        st.revision_mismatch = 1;
        result = fail_to_builtin(true);
      } else {
        forget_value_set();
        build_letter_order(steps, k, st.letter_values);
        st.cycle_text = cycle_text_of(steps);
        apply_letter_values(st.letter_values);
        st.number = number;
        core::settings().cypher_number = number;
        st.iteration_text = iteration_text_of(steps);
      }
    }
    platform::close_stream(db.stream);
  }
  st.cypher_changed = 1;
  core::settings_change();
  return result;
}

int next_cypher() { return load_cypher(cypher_state().number + 1); }

int previous_cypher() {
  int32_t n = cypher_state().number;
  if (n > 1) return load_cypher(n - 1);
  // Nothing to load at cypher 1; a value set in use still gives way to the
  // cypher's letters, as a cypher choice always does.
  if (current_value_set() != nullptr) {
    forget_value_set();
    apply_letter_values(cypher_state().letter_values);
    cypher_state().cypher_changed = 1;
  }
  return 0;
}

}  // namespace cypher
