// The layout of ZEPHRAN.HLP and its scrambling key, shared by the help
// viewer and the help file builder so the two can never disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace help {

// File layout (integers little-endian).
constexpr int kHeaderSkip = 8;        // bytes 0-7 are not read
constexpr int kCountOffset = 8;       // int16 entry count, plain
constexpr int kRevisionOffset = 10;   // "1.11" without terminator, scrambled
constexpr int kRevisionLength = 4;
constexpr int kIndexOffset = 14;      // the index, scrambled as one block
constexpr int kEntrySize = 42;
constexpr int kNameSize = 36;         // NUL-terminated, at most 35 characters
constexpr int kEntryOffsetField = 36; // int32 file offset of the topic text
constexpr int kEntryLengthField = 40; // int16 length of the topic text
constexpr int kMaxTopicLines = 510;
constexpr int kLineTableSize = 512;
constexpr int kTextSpare = 32;        // zero bytes after a topic's text

// The key text and mask every help file is scrambled with.
constexpr char kKeyText[18] = "Zephran*Gematria!";
constexpr uint8_t kKeyMask = 0xB3;

// The key stream: the key text with its second-to-last character taken out as
// a bit source, each earlier byte given one of its bits as bit 7 and the mask,
// followed by the unchanged last character. It ends at its first zero byte.
struct KeyStream {
  std::array<uint8_t, 17> bytes{};
  int length = 0;
};

constexpr KeyStream derive_key_stream(const char* key, uint8_t mask) {
  KeyStream k{};
  uint8_t work[17] = {};
  for (int i = 0; i < 17; ++i) work[i] = static_cast<uint8_t>(key[i]);
  const int source = 15;
  uint8_t s = work[source];
  work[source] = 0;
  for (int p = source; p >= 0; --p) {
    work[p] = static_cast<uint8_t>((work[p] | ((s & 1) << 7)) ^ mask);
    s = static_cast<uint8_t>(s >> 1);
  }
  while (k.length < 17 && work[k.length] != 0) {
    k.bytes[k.length] = work[k.length];
    ++k.length;
  }
  return k;
}

constexpr KeyStream kKeyStream = derive_key_stream(kKeyText, kKeyMask);
// An empty stream would scramble nothing and a short one would weaken every
// file; the key and mask above give the whole 17 bytes.
static_assert(kKeyStream.length == 17, "help key stream must not contain a zero byte");

// Scrambles or unscrambles one block in place (the same operation both ways);
// the stream starts afresh at the block's first byte.
inline void help_scramble(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) data[i] ^= kKeyStream.bytes[i % kKeyStream.length];
}

}  // namespace help
