// The cypher database ZEPHRAN.DAT: its layout, the reading of its header
// and of one cypher's record, and the building of the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cypher/letter_values.h"

namespace cypher {

// ---------------------------------------------------------------- layout

// The revision the database must carry: 1.11 in single precision.
constexpr uint8_t DATABASE_REVISION[4] = {0x7B, 0x14, 0x8E, 0x3F};
constexpr int HEADER_SIZE = 12;
constexpr int GROUP_COUNT = 26;
constexpr int GROUP_SIZE = 20;
constexpr int MAX_RECORD_SIZE = 32;

struct CypherGroup {
  int32_t first = 0;
  int32_t last = 0;
  int16_t step_count = 0;   // only the low byte counts
  int16_t record_size = 0;  // 1..32
  int32_t offset = 0;
};

// ---------------------------------------------------------------- reading

// Where the bytes of a database come from: its size and a read of n bytes at
// an offset (false when they are not all there).
struct DatabaseSource {
  long size = 0;
  bool (*read)(void* context, long at, void* buffer, size_t n) = nullptr;
  void* context = nullptr;
};
// A database held in memory (the bytes must outlive the source).
DatabaseSource database_in_memory(const std::string& bytes);

enum class DatabaseRead { good, wrong_revision, corrupt, beyond_highest };
struct CypherRecord {
  DatabaseRead result = DatabaseRead::corrupt;
  bool header_good = false;  // the header was sound (highest is its figure)
  int32_t highest = 1;
  StepList steps;
  int group = 0;  // the cycle's length
};
// The header and the record of cypher number (number 1 .. highest).
CypherRecord read_cypher_record(const DatabaseSource& src, int32_t number);

// ---------------------------------------------------------------- builder

// Every cycle of steps 1-25 of the given length whose 26 visits reach every
// letter once, in the order of its iteration number. A cycle that repeats a
// shorter one is left out: it gives the same order as the shorter cycle.
std::vector<StepList> full_cycles(int length);
// A whole ZEPHRAN.DAT holding the cycles of 1..max_length steps, grouped by
// length, numbered from 1 in that order (max_length at most 11).
std::string build_database(int max_length);
// The same file from given groups of cycles (group k = cycles of k steps),
// for tools and tests that want a small database.
std::string build_database_from(const std::vector<std::vector<StepList>>& groups);

}  // namespace cypher
