// Reading ZEPHRAN.DAT's header and one cypher record from wherever its bytes
// come from, and making a cypher read from it current. A file that does not
// hold together is reported as corrupt; what the user is told is the
// caller's business.
#include <cstring>

#include "engine/cypher/database.h"

namespace cypher {

namespace {

int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t get16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

bool read_exact(const DatabaseSource& src, long at, void* buffer, size_t bytes) {
  return at >= 0 && src.read(src.context, at, buffer, bytes);
}

struct Groups {
  CypherGroup groups[GROUP_COUNT];
};

DatabaseRead read_header(const DatabaseSource& src, Groups& db, int32_t& highest) {
  uint8_t header[HEADER_SIZE];
  if (src.size < HEADER_SIZE || !read_exact(src, 0, header, sizeof header)) {
    // Too short even for the revision: as good as any foreign file.
    return src.size < 4 ? DatabaseRead::wrong_revision : DatabaseRead::corrupt;
  }
  if (std::memcmp(header, DATABASE_REVISION, 4) != 0) return DatabaseRead::wrong_revision;
  int32_t count = get32(header + 4);
  int32_t table = get32(header + 8);
  if (count < 1 || table < HEADER_SIZE ||
      static_cast<long>(table) + GROUP_COUNT * GROUP_SIZE > src.size)
    return DatabaseRead::corrupt;
  uint8_t raw[GROUP_COUNT * GROUP_SIZE];
  if (!read_exact(src, table, raw, sizeof raw)) return DatabaseRead::corrupt;
  for (int k = 0; k < GROUP_COUNT; ++k) {
    const uint8_t* g = raw + k * GROUP_SIZE;
    db.groups[k].first = get32(g);
    db.groups[k].last = get32(g + 4);
    db.groups[k].step_count = get16(g + 8);
    db.groups[k].record_size = get16(g + 14);
    db.groups[k].offset = get32(g + 16);
  }
  highest = count - 1;
  return DatabaseRead::good;
}

// The steps of cypher n and its group number; false when the database does
// not hold a sound record for it.
bool find_cypher(const DatabaseSource& src, const Groups& db, int32_t n, StepList& steps, int& k) {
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
  if (at + g.record_size > src.size) return false;
  uint8_t record[MAX_RECORD_SIZE] = {};
  if (!read_exact(src, static_cast<long>(at), record, g.record_size)) return false;
  steps = unpack_steps(record, g.record_size, step_count);
  for (int i = 0; i < step_count; ++i)
    if (steps[i] > 25) return false;
  // A record must hold a cycle of its group's length.
  for (int i = 0; i < k; ++i)
    if (i >= 32 || steps[i] == 0) return false;
  return true;
}

}  // namespace

CypherRecord read_cypher_record(const DatabaseSource& src, int32_t number) {
  CypherRecord r;
  Groups db;
  r.result = read_header(src, db, r.highest);
  if (r.result != DatabaseRead::good) return r;
  r.header_good = true;
  if (static_cast<uint32_t>(number) > static_cast<uint32_t>(r.highest)) {
    r.result = DatabaseRead::beyond_highest;
    return r;
  }
  if (!find_cypher(src, db, number, r.steps, r.group)) r.result = DatabaseRead::corrupt;
  return r;
}

namespace {

bool read_bytes(void* context, long at, void* buffer, size_t n) {
  const std::string& bytes = *static_cast<const std::string*>(context);
  if (at < 0 || static_cast<size_t>(at) > bytes.size() || bytes.size() - static_cast<size_t>(at) < n)
    return false;
  std::memcpy(buffer, bytes.data() + at, n);
  return true;
}

}  // namespace

DatabaseSource database_in_memory(const std::string& bytes) {
  return DatabaseSource{static_cast<long>(bytes.size()), &read_bytes,
                        const_cast<void*>(static_cast<const void*>(&bytes))};
}

}  // namespace cypher
