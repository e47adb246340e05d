// The allocation pool: a budget that the system's big buffers are counted
// against, so "bytes the allocator can still hand out" is a real number and a
// small budget makes every memory refusal reachable.
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/internal.h"

namespace platform {

namespace {
// Each pool block carries its size in front, aligned for any type.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                       : sizeof(size_t);
}  // namespace

size_t largest_pool_budget() {
  // The user half of a 64-bit address space is 2^47 bytes; a limit on the
  // process's address space lowers it.
  size_t largest = sizeof(size_t) >= 8 ? (size_t(1) << 47) : (SIZE_MAX >> 1);
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < largest)
    largest = static_cast<size_t>(limit.rlim_cur);
  return largest;
}

bool parse_pool_budget(const char* text, size_t& bytes, std::string& problem) {
  problem.clear();
  const size_t largest = largest_pool_budget();
  char range[96];
  std::snprintf(range, sizeof range, "a whole number of bytes from 1 to %zu", largest);
  size_t value = 0;
  const char* p = text ? text : "";
  bool digits = *p != '\0';
  bool overflow = false;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') {
      digits = false;
      break;
    }
    const size_t digit = static_cast<size_t>(*p - '0');
    if (value > (SIZE_MAX - digit) / 10) {
      overflow = true;
      continue;
    }
    value = value * 10 + digit;
  }
  if (!digits) {
    problem = std::string("ZEPHRAN_MEMORY=\"") + (text ? text : "") + "\" is not " + range;
    return false;
  }
  if (overflow || value > largest) {
    problem = std::string("ZEPHRAN_MEMORY=") + text + " is beyond this machine's address space; give " + range;
    return false;
  }
  if (value == 0) {
    problem = std::string("ZEPHRAN_MEMORY=0 leaves no memory; give ") + range;
    return false;
  }
  bytes = value;
  return true;
}

void set_pool_budget(size_t bytes) { state().budget = bytes; }
size_t pool_budget() { return state().budget; }
size_t pool_used() { return state().used.total(); }

namespace {

// Whether this thread keeps the count's own part: the first thread to count
// a block does (PoolCount).
bool counts_own() {
  static std::atomic<bool> claimed{false};
  thread_local int role = 0;  // 0 not known yet, 1 own, 2 shared
  if (role == 0) {
    bool expected = false;
    role = claimed.compare_exchange_strong(expected, true) ? 1 : 2;
  }
  return role == 1;
}

// Adds bytes to the count, or takes them from it.
inline void count(PoolCount& c, size_t bytes, bool add) {
  if (counts_own()) [[likely]] {
    const size_t was = c.own.load(std::memory_order_relaxed);
    c.own.store(add ? was + bytes : was - bytes, std::memory_order_relaxed);
  } else if (add) {
    c.shared.fetch_add(bytes, std::memory_order_relaxed);
  } else {
    c.shared.fetch_sub(bytes, std::memory_order_relaxed);
  }
}

size_t free_bytes() {
  const PlatformState& s = state();
  const size_t used = s.used.total();
  return s.budget > used ? s.budget - used : 0;
}

// Room for bytes, the cache given back when nothing else makes it fit.
bool room_for(size_t bytes) {
  if (bytes <= free_bytes()) return true;
  PlatformState& s = state();
  if (s.drop_cache == nullptr || s.cache_bytes == nullptr) return false;
  // Only when giving it back makes the request fit.
  const size_t cached = s.cache_bytes();
  if (cached == 0 || bytes > free_bytes() + cached) return false;
  s.drop_cache();
  return bytes <= free_bytes();
}

}  // namespace

void set_pool_cache(size_t (*bytes)(), void (*drop)()) {
  state().cache_bytes = bytes;
  state().drop_cache = drop;
}

size_t pool_available() {
  const PlatformState& s = state();
  const size_t cached = s.cache_bytes != nullptr ? s.cache_bytes() : 0;
  const size_t used = s.used.total();
  return free_bytes() + (cached < used ? cached : used);
}

bool pool_reserve(size_t bytes) {
  if (!room_for(bytes)) return false;
  count(state().used, bytes, true);
  return true;
}

void pool_release(size_t bytes) {
  PlatformState& s = state();
  const size_t used = s.used.total();
  count(s.used, bytes > used ? used : bytes, false);
}

void* pool_alloc(size_t bytes) {
  if (bytes > SIZE_MAX - kHeader || !room_for(bytes)) return nullptr;
  char* block = static_cast<char*>(std::malloc(bytes + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  count(state().used, bytes, true);
  return block + kHeader;
}

void* pool_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* p = pool_alloc(count * size);
  if (p) std::memset(p, 0, count * size);
  return p;
}

void pool_free(void* block) {
  if (!block) return;
  char* start = static_cast<char*>(block) - kHeader;
  size_t bytes;
  std::memcpy(&bytes, start, sizeof bytes);
  pool_release(bytes);
  std::free(start);
}

void* pool_allocate_or_throw(size_t bytes) {
  void* p = pool_alloc(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace platform
