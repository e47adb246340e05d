// Loading a cypher from ZEPHRAN.DAT: finding the file along the DOS PATH or
// in the home directory and telling the user what went wrong. A file that
// does not hold together is treated like one of another revision: the
// built-in cypher takes over.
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

bool read_from_stream(void* context, long at, void* buffer, size_t n) {
  platform::Stream* s = static_cast<platform::Stream*>(context);
  if (platform::stream_seek(s, at, SEEK_SET) != 0) return false;
  return platform::read_stream(s, buffer, n) == n;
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
  platform::Stream* stream = devices::open_data_file(st.database_path, DATABASE_NAME, 127);
  int result = 0;
  if (!stream) {
    result = fail_to_builtin(false);
  } else {
    DatabaseSource src;
    src.context = stream;
    src.read = &read_from_stream;
    src.size = platform::stream_seek(stream, 0, SEEK_END) == 0 ? platform::stream_tell(stream) : 0;
    const CypherRecord record = read_cypher_record(src, number);
    if (record.header_good) st.highest_number = record.highest;
    if (record.result == DatabaseRead::beyond_highest) {
      ui::message_box({"P R O B L E M", "Request Exceeds Maximum Number", "of Cyphers Availiable!"},
                      1, 1);
      result = -1;
    } else if (record.result != DatabaseRead::good) {
      st.revision_mismatch = 1;
      result = fail_to_builtin(true);
    } else {
      forget_value_set();
      make_cypher_current(number, record);
    }
    platform::close_stream(stream);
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
    reapply_values();
  }
  return 0;
}

}  // namespace cypher
