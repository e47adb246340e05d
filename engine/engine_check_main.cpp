// The engine alone: a program that links every engine object and nothing
// else of the system, and runs one search through it, so that the engine's
// independence from the screens and the programs is proven by the build.
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/letters.h"
#include "engine/phrases.h"
#include "engine/valued_text.h"

namespace {

class Count : public engine::PhraseSink {
 public:
  size_t phrases = 0;
  bool take(const engine::Phrase*, size_t n) override {
    phrases += n;
    return true;
  }
};

}  // namespace

int main() {
  engine::LetterTable t;
  for (int c = 'a'; c <= 'z'; ++c) {
    t.value[c] = static_cast<uint32_t>(c - 'a' + 1);
    t.word[c] = true;
  }
  const std::vector<std::string_view> lines = {"abc d", "ef"};
  const engine::ValuedText text = engine::value_lines(lines, t);
  Count count;
  engine::find_phrases(engine::make_runs(text, engine::Scope::across), 1, 30, count);
  std::printf("%zu\n", count.phrases);
  return count.phrases == 6 ? 0 : 1;
}
