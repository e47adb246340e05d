// A text cut at its separators, and a job cut into parts.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/split.h"
#include "platform/workers.h"

namespace {

TEST(Split, EverySeparatorEndsAPieceEmptyOnesIncluded) {
  struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"", ";", {""}},
      {"C=/home", ";", {"C=/home"}},
      {"C=/a;A=/b", ";", {"C=/a", "A=/b"}},
      {";a;;b;", ";", {"", "a", "", "b", ""}},
      {"\\DIR/SUB\\F.TXT", "\\/", {"", "DIR", "SUB", "F.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::split(c.text, c.separators), c.pieces) << c.text;
}

TEST(PartStart, PartsCoverTheItemsOnceAndDifferByOneAtMost) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{1000003}}) {
    for (unsigned parts = 1; parts <= 8; ++parts) {
      EXPECT_EQ(platform::part_start(n, 0, parts), 0u);
      EXPECT_EQ(platform::part_start(n, parts, parts), n);
      for (unsigned p = 0; p < parts; ++p) {
        const size_t size = platform::part_start(n, p + 1, parts) - platform::part_start(n, p, parts);
        EXPECT_TRUE(size == n / parts || size == n / parts + 1) << n << " in " << parts << ", part " << p;
      }
    }
  }
  // Counts of a 32-bit text near its end do not overflow the product.
  EXPECT_EQ(platform::part_start(4000000000u, 7, 8), 3500000000u);
}

}  // namespace
