// The table of built-in methods, and valuing text under a method: by the
// codes of a character set (a letter table) or straight from UTF-8.
//
// The Hebrew methods are made from the standard values (alef 1 ... tet 9,
// yod 10 ... tsadi 90, qof 100 ... tav 400) and from the data their
// definitions give: the spelled names of the letters, the names of their
// numbers, the pairs and triplets of the substitutions. A final letter is
// valued as its ordinary letter unless a method says otherwise.
#include "engine/methods.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <cctype>

namespace engine {

namespace {

// ---------------------------------------------------------------- Hebrew

constexpr int kLetters = 22;
// The 22 letters in alphabet order.
constexpr char32_t kHebrew[kLetters] = {0x5D0, 0x5D1, 0x5D2, 0x5D3, 0x5D4, 0x5D5, 0x5D6, 0x5D7,
                                        0x5D8, 0x5D9, 0x5DB, 0x5DC, 0x5DE, 0x5E0, 0x5E1, 0x5E2,
                                        0x5E4, 0x5E6, 0x5E7, 0x5E8, 0x5E9, 0x5EA};
// The letters that have a final form (kaf, mem, nun, pe, tsadi) and the forms.
constexpr int kWithFinal[5] = {10, 12, 13, 16, 17};
// Entry f is the final form of letter kHebrew[kWithFinal[f]], so the two arrays must keep the same
// order. That f is also the number handed to a method's final-value function, which turns it
// straight into a value.
constexpr char32_t kFinalForm[5] = {0x5DA, 0x5DD, 0x5DF, 0x5E3, 0x5E5};

// The standard value of the n-th letter (0-based).
uint32_t standard(int n) {
  // Three runs of units, tens and hundreds: index 8 gives 9, index 9 gives 10, 17 gives 90, 18
  // gives 100 and 21 gives 400.
  if (n < 9) return static_cast<uint32_t>(n + 1);
  if (n < 18) return static_cast<uint32_t>((n - 8) * 10);
  return static_cast<uint32_t>((n - 17) * 100);
}

// The letter a Hebrew character is (a final form is its letter), or -1.
int hebrew_letter(char32_t c) {
  for (int n = 0; n < kLetters; ++n)
    if (kHebrew[n] == c) return n;
  for (int f = 0; f < 5; ++f)
    if (kFinalForm[f] == c) return kWithFinal[f];
  return -1;
}

// The Unicode characters of a UTF-8 string.
std::u32string characters(std::string_view utf8) {
  std::u32string out;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(utf8.size());
  while (i < n) {
    UChar32 c;
    // U8_NEXT moves i past what it reads and yields a negative c for ill-formed bytes, which are
    // dropped, so the result may hold fewer characters than the input.
    U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, n, c);
    if (c >= 0) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// The standard value of a Hebrew word or phrase (blanks count nothing).
uint32_t standard_of(std::string_view utf8) {
  uint32_t sum = 0;
  for (char32_t c : characters(utf8)) {
    const int n = hebrew_letter(c);
    // Final forms count as their letters because hebrew_letter maps them: אלף is 1 + 30 + 80 =
    // 111, its closing pe taken as 80.
    if (n >= 0) sum += standard(n);
  }
  return sum;
}

// A Hebrew method from the value of each letter and of each final form
// (final is its number among the five, 0-4).
template <class Letter, class Final>
Method hebrew(const char* name, const char* title, const char* description, WordRule rule, Letter letter,
              Final final_value) {
  // The values are worked out here, once, and stored as plain entries: 22 letters plus 5 finals,
  // each final directly after its letter. The functions passed in are not needed after the return.
  Method m{name, title, Script::hebrew, description, {}, rule};
  for (int n = 0; n < kLetters; ++n) {
    m.letters.push_back({kHebrew[n], letter(n)});
    for (int f = 0; f < 5; ++f)
      if (kWithFinal[f] == n) m.letters.push_back({kFinalForm[f], final_value(n, f)});
  }
  return m;
}

template <class Letter>
Method hebrew(const char* name, const char* title, const char* description, WordRule rule, Letter letter) {
  // Gives a final the value of its letter. Holding letter by reference is fine because the other
  // overload calls the lambda only before it returns.
  return hebrew(name, title, description, rule, letter, [&](int n, int) { return letter(n); });
}

// The spelled names of the letters, in alphabet order.
constexpr const char* kNames[kLetters] = {"אלף", "בית", "גימל", "דלת", "הא",  "ואו", "זין", "חית",
                                          "טית", "יוד", "כף",   "למד", "מם",  "נון", "סמך", "עין",
                                          "פא",  "צדי", "קוף",  "ריש", "שין", "תו"};
// The names of the letters' numbers (1, 2, ... 10, 20, ... 100, ... 400).
constexpr const char* kNumberNames[kLetters] = {
    "אחד",   "שנים",  "שלשה",  "ארבעה", "חמשה", "ששה", "שבעה", "שמנה",     "תשעה",     "עשרה",     "עשרים",
    "שלשים", "ארבעים", "חמשים", "ששים",  "שבעים", "שמנים", "תשעים", "מאה", "מאתים", "שלש מאות", "ארבע מאות"};

// The substitute of each letter (its index) from pairs of letters written
// one after the other ("אל במ ..."); letters not named stand for
// themselves.
void pairs(std::string_view utf8, int sub[kLetters]) {
  // Starting from the identity is what makes an unnamed letter stand for itself, and it clears
  // whatever an earlier call left in sub.
  for (int n = 0; n < kLetters; ++n) sub[n] = n;
  std::u32string letters;
  for (char32_t c : characters(utf8))
    if (hebrew_letter(c) >= 0) letters.push_back(c);
  // Blanks are already gone, so letters 0 and 1 form the first pair, 2 and 3 the next. Setting
  // both directions makes the exchange mutual: אל sets sub[0] = 11 and sub[11] = 0. A doubled
  // letter such as וו maps to itself, and an unpaired last letter is ignored.
  for (size_t i = 0; i + 1 < letters.size(); i += 2) {
    const int a = hebrew_letter(letters[i]), b = hebrew_letter(letters[i + 1]);
    sub[a] = b;
    sub[b] = a;
  }
}

// The same from triplets, each letter becoming the next of its triplet.
void triplets(std::string_view utf8, int sub[kLetters]) {
  for (int n = 0; n < kLetters; ++n) sub[n] = n;
  std::u32string letters;
  for (char32_t c : characters(utf8))
    if (hebrew_letter(c) >= 0) letters.push_back(c);
  // The (k + 1) % 3 closes the cycle: אחס sends alef to chet, chet to samekh and samekh back to
  // alef, so with standard values they take 8, 60 and 1.
  for (size_t i = 0; i + 2 < letters.size(); i += 3)
    for (size_t k = 0; k < 3; ++k)
      sub[hebrew_letter(letters[i + k])] = hebrew_letter(letters[i + (k + 1) % 3]);
}

// A substitution valued standard: each letter (and its final) the standard
// value of its substitute.
Method substitution(const char* name, const char* title, const char* description, const int sub[kLetters]) {
  // The copy lets the lambda own its table. As hebrew calls it before returning, the caller may
  // refill its sub array for the next method.
  std::vector<int> s(sub, sub + kLetters);
  return hebrew(name, title, description, WordRule::none, [s](int n) { return standard(s[static_cast<size_t>(n)]); });
}

// The order of the pushes is the order in which builtin_methods lists the methods and method_names
// writes them. Names must differ by more than letter case, since find_method returns the first
// match.
void add_hebrew(std::vector<Method>& v) {
  v.push_back(hebrew("hebrew-standard", "Hebrew Standard",
                     "Mispar hechrechi: alef 1 to tet 9, yod 10 to tsadi 90, qof 100 to tav 400; a final letter "
                     "counts as its letter.",
                     WordRule::none, standard));
  // The final's number gives its value directly: f = 0 (kaf) is 500 and f = 4 (tsadi) is 900. This
  // depends on the order of kFinalForm.
  v.push_back(hebrew(
      "hebrew-great", "Hebrew Great",
      "Mispar gadol: the standard values, with the finals kaf 500, mem 600, nun 700, pe 800, tsadi 900.",
      WordRule::none, standard, [](int, int f) { return static_cast<uint32_t>(500 + 100 * f); }));
  v.push_back(hebrew("hebrew-ordinal", "Hebrew Ordinal",
                     "Mispar siduri: each letter its place in the alphabet, alef 1 to tav 22; a final counts as "
                     "its letter.",
                     WordRule::none, [](int n) { return static_cast<uint32_t>(n + 1); }));
  // One division is enough because a standard value has a single nonzero digit: 400 / 100 = 4, 90
  // / 10 = 9, and units pass unchanged.
  auto reduced = [](int n) {
    const uint32_t s = standard(n);
    return s >= 100 ? s / 100 : s >= 10 ? s / 10 : s;
  };
  v.push_back(hebrew("hebrew-reduced", "Hebrew Reduced",
                     "Mispar katan: the standard value without its zeros (yod 1, qof 1, tav 4).", WordRule::none,
                     reduced));
  // The mirror of index n is 21 - n, so alef (0) reads tav (21) and the two middle letters, kaf
  // (10) and lamed (11), trade values.
  v.push_back(hebrew("atbash", "Atbash",
                     "Each letter the standard value of its mirror in the alphabet: alef takes tav's 400, tav "
                     "alef's 1; a final as its letter.",
                     WordRule::none, [](int n) { return standard(kLetters - 1 - n); }));
  // The letters keep their full standard values and the reduction happens per word, in word_value.
  // The method above reduces each letter instead, so its word totals can exceed 9: קת is 1 + 4 = 5
  // in both, but טט is 18 there and 9 here.
  v.push_back(hebrew("hebrew-integral-reduced", "Hebrew Integral Reduced",
                     "Mispar katan mispari: a word's standard total reduced by summing its digits until one "
                     "digit is left.",
                     WordRule::digit_root, standard));
  v.push_back(hebrew("hebrew-square", "Hebrew Square",
                     "Mispar ha-merubah ha-prati: each letter's standard value squared (tav 160000).",
                     WordRule::none, [](int n) { return standard(n) * standard(n); }));
  // The largest result, 400 * 400 * 400 = 64000000, still fits uint32_t and stays under
  // kMaxLetterValue.
  v.push_back(hebrew("hebrew-cube", "Hebrew Cube",
                     "Mispar meshulash: each letter's standard value cubed (tav 64000000).", WordRule::none,
                     [](int n) { return standard(n) * standard(n) * standard(n); }));
  v.push_back(hebrew("hebrew-triangular", "Hebrew Triangular",
                     "Mispar kidmi: each letter the sum of the standard values from alef up to it (alef 1, bet 3, "
                     "gimel 6 ... shin 1095, tav 1495).",
                     WordRule::none, [](int n) {
                       uint32_t s = 0;
                       for (int k = 0; k <= n; ++k) s += standard(k);
                       return s;
                     }));
  // The spelled names, with he and vav spelled as each filling has them.
  auto full = [](const char* he, const char* vav) {
    return [he, vav](int n) {
      // Indices 4 and 5 are he and vav, the two letters whose spelling varies between fillings;
      // the others come from kNames.
      if (n == 4) return standard_of(he);
      if (n == 5) return standard_of(vav);
      return standard_of(kNames[n]);
    };
  };
  v.push_back(hebrew("hebrew-full", "Hebrew Full Spelling",
                     "Mispar shemi: each letter the standard value of its spelled name, as אלף בית גימל דלת הא ואו "
                     "זין חית טית יוד כף למד מם נון סמך עין פא צדי קוף ריש שין תו; a final as its letter.",
                     WordRule::none, full("הא", "ואו")));
  // For יהוה the letters give yod 10+6+4 = 20, he 5+10 = 15, vav 6+10+6 = 22 and he 15 again, 72
  // in all. The fillings below change just the he and vav terms: 20+15+13+15 = 63, 20+6+13+6 = 45
  // and 20+10+12+10 = 52.
  v.push_back(hebrew("hebrew-full-72", "Hebrew Full Spelling 72",
                     "The full spelling with he spelled הי and vav ויו: the filling of 72 (יהוה gives 72).",
                     WordRule::none, full("הי", "ויו")));
  v.push_back(hebrew("hebrew-full-63", "Hebrew Full Spelling 63",
                     "The full spelling with he spelled הי and vav ואו: the filling of 63 (יהוה gives 63).",
                     WordRule::none, full("הי", "ואו")));
  // Uses the same two spellings as hebrew-full, so both names give the same letter values.
  v.push_back(hebrew("hebrew-full-45", "Hebrew Full Spelling 45",
                     "The full spelling with he spelled הא and vav ואו: the filling of 45 (יהוה gives 45).",
                     WordRule::none, full("הא", "ואו")));
  v.push_back(hebrew("hebrew-full-52", "Hebrew Full Spelling 52",
                     "The full spelling with he spelled הה and vav וו: the filling of 52 (יהוה gives 52).",
                     WordRule::none, full("הה", "וו")));
  // The unsigned subtraction cannot go below 0 because each entry of kNames begins with its own
  // letter. A changed spelling must keep that: he is 6 - 5 = 1.
  v.push_back(hebrew("hebrew-hidden", "Hebrew Hidden",
                     "Mispar ne'elam: the spelled name without its first letter (the full spelling less the "
                     "standard value; alef 110, he 1); a final as its letter.",
                     WordRule::none, [](int n) { return standard_of(kNames[n]) - standard(n); }));
  v.push_back(hebrew("hebrew-number-name", "Hebrew Number Name",
                     "Each letter the standard value of the name of its number: אחד שנים שלשה ... עשרה עשרים ... "
                     "מאה מאתים, \"שלש מאות\", \"ארבע מאות\" (the masculine forms, spelled without vav).",
                     WordRule::none, [](int n) { return standard_of(kNumberNames[n]); }));
  // From here to hebrew-square-word the letter values are those of hebrew-standard and the rule
  // alone makes the difference. For אב (1, 2) the five give 3+2 = 5, 3+1 = 4, 1+3 = 4, 1*1+2*2 = 5
  // and 3*3 = 9.
  v.push_back(hebrew("hebrew-add-letters", "Hebrew Standard and Letters",
                     "Mispar ha-kolel: a word's standard total plus the number of its letters.",
                     WordRule::add_letters, standard));
  v.push_back(hebrew("hebrew-add-one", "Hebrew Standard and One",
                     "Im ha-kolel: a word's standard total plus one for the word.", WordRule::add_one, standard));
  v.push_back(hebrew("hebrew-building", "Hebrew Building",
                     "Mispar bone'eh: each letter adds the standard value of itself and of all letters before it "
                     "in the word.",
                     WordRule::building, standard));
  v.push_back(hebrew("hebrew-positional", "Hebrew Positional",
                     "Mispar ha-akhor: each letter's standard value times its place in the word, from 1.",
                     WordRule::positional, standard));
  v.push_back(hebrew("hebrew-square-word", "Hebrew Square of the Word",
                     "Mispar ha-merubah ha-klali: the square of a word's standard total.", WordRule::square_word,
                     standard));
  // One scratch array serves the substitutions that follow. Each step below fills all 22 entries
  // before substitution reads them, so nothing carries over from the previous method.
  int sub[kLetters];
  pairs("אל במ גנ דס הע ופ זצ חק טר יש כת", sub);
  v.push_back(substitution("albam", "Albam",
                           "Pairs of the two halves of the alphabet (א-ל ב-מ ... כ-ת) exchanged, valued standard; a "
                           "final as its letter's substitute.",
                           sub));
  pairs("אכ בי גט דח הז וו לת מש נר סק עצ פפ", sub);
  v.push_back(substitution("achbi", "Achbi",
                           "The first eleven and the last eleven letters each mirrored in their half (א-כ ב-י ... "
                           "ל-ת מ-ש ...; vav and pe stay), valued standard.",
                           sub));
  pairs("אט בח גז דו הה יצ כפ לע מס ננ קת רש", sub);
  v.push_back(substitution("atbach", "Atbach",
                           "The units, the tens and the hundreds each mirrored (א-ט ... י-צ ... ק-ת ר-ש; he and nun "
                           "stay), valued standard.",
                           sub));
  for (int n = 0; n < kLetters; ++n) sub[n] = (n + 1) % kLetters;
  v.push_back(substitution("avgad", "Avgad",
                           "Each letter the next letter of the alphabet (tav becomes alef), valued standard.", sub));
  // Adding kLetters - 1 instead of subtracting 1 keeps the left side of % from going negative at
  // alef: (0 + 21) % 22 = 21, tav.
  for (int n = 0; n < kLetters; ++n) sub[n] = (n + kLetters - 1) % kLetters;
  v.push_back(substitution("avgad-reverse", "Avgad Reversed",
                           "Each letter the letter before it (alef becomes tav), valued standard.", sub));
  // Ayak bakar: the triplets of 1, 10, 100 ... 9, 90, 900, with the finals
  // as the hundreds 500 to 900; each letter becomes the next of its triplet
  // and takes that one's value.
  v.push_back(hebrew(
      "ayak-bakar", "Ayak Bakar",
      "The triplets איק בכר גלש דמת הנך וסם זען חפף טצץ (the finals as 500 to 900, as in hebrew-great): each letter "
      "becomes the next of its triplet, cyclically, and takes its value (nun becomes final kaf, 500; final kaf "
      "becomes he, 5).",
      WordRule::none,
      [](int n) {
        // In a triplet of units, tens and hundreds the next value is ten times larger, and
        // hundreds return to units: alef 1 takes 10, yod 10 takes 100, qof 100 takes 1. Tens from
        // 50 up land on the values of the finals, 500 to 900. The finals themselves return to
        // units as 5 + f, so final tsadi takes 9.
        const uint32_t s = standard(n);
        return s < 100 ? s * 10 : s / 100;
      },
      [](int, int f) { return static_cast<uint32_t>(5 + f); }));
  // The seven triplets name 21 letters; tav is left at the identity that triplets starts from, and
  // keeps 400.
  triplets("אחס בטע גיפ דכצ הלק ומר זנש", sub);
  v.push_back(substitution("achas-beta", "Achas Beta",
                           "The triplets אחס בטע גיפ דכצ הלק ומר זנש: each letter becomes the next of its triplet, "
                           "cyclically, valued standard; tav stays; a final as its letter's substitute.",
                           sub));
  // Here sub comes from the names themselves. hebrew_letter turns a closing final form into its
  // letter, so אלף gives pe's index 16. A name in kNames must be non-empty and end in a Hebrew
  // letter, or the index would be -1.
  for (int n = 0; n < kLetters; ++n) {
    const std::u32string name = characters(kNames[n]);
    sub[n] = hebrew_letter(name.back());
  }
  v.push_back(substitution("ofanim", "Ofanim",
                           "Each letter the last letter of its spelled name (as hebrew-full: alef is pe, 80; he is "
                           "alef, 1), valued standard.",
                           sub));
}

// ---------------------------------------------------------------- Greek

// The capitals of the 24 letters and their isopsephy values.
constexpr char32_t kGreek[24] = {0x391, 0x392, 0x393, 0x394, 0x395, 0x396, 0x397, 0x398,
                                 0x399, 0x39A, 0x39B, 0x39C, 0x39D, 0x39E, 0x39F, 0x3A0,
                                 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3A6, 0x3A7, 0x3A8, 0x3A9};

// Isopsephy as the value set has always listed it: capitals (a small
// letter takes its capital's value), final sigma, and the archaic letters
// digamma and stigma 6, koppa 90, sampi 900.
const MethodLetter kIsopsephy[] = {
    {0x391, 1},   {0x392, 2},   {0x393, 3},   {0x394, 4},   {0x395, 5},   {0x3DC, 6},   {0x3DA, 6},   {0x396, 7},
    {0x397, 8},   {0x398, 9},   {0x399, 10},  {0x39A, 20},  {0x39B, 30},  {0x39C, 40},  {0x39D, 50},  {0x39E, 60},
    {0x39F, 70},  {0x3A0, 80},  {0x3DE, 90},  {0x3D8, 90},  {0x3A1, 100}, {0x3A3, 200}, {0x3C2, 200}, {0x3A4, 300},
    {0x3A5, 400}, {0x3A6, 500}, {0x3A7, 600}, {0x3A8, 700}, {0x3A9, 800}, {0x3E0, 900}};

void add_greek(std::vector<Method>& v) {
  // The table holds capitals, plus final sigma as an entry of its own. Small and accented letters
  // need no entries, because letter_index falls back to the capital and to the base letter.
  Method iso{"greek", "Greek Isopsephy", Script::greek,
             "Isopsephy: alpha 1 to theta 9, iota 10 to koppa 90, rho 100 to sampi 900, with the archaic letters "
             "digamma and stigma 6, koppa 90, sampi 900; final sigma 200; accents and breathings dropped.",
             std::vector<MethodLetter>(std::begin(kIsopsephy), std::end(kIsopsephy)), WordRule::none};
  v.push_back(iso);
  Method ordinal{"greek-ordinal", "Greek Ordinal", Script::greek,
                 "Each of the 24 letters its place in the alphabet, alpha 1 to omega 24; final sigma as sigma, 18; "
                 "the archaic letters have no place and count nothing.",
                 {}, WordRule::none};
  for (int n = 0; n < 24; ++n) {
    ordinal.letters.push_back({kGreek[n], static_cast<uint32_t>(n + 1)});
    // Sigma is kGreek[17], so its place is 18; the final form is given the same number by hand and
    // must follow if the order of kGreek changes.
    if (kGreek[n] == 0x3A3) ordinal.letters.push_back({0x3C2, 18});
  }
  v.push_back(ordinal);
  Method reduced{"greek-reduced", "Greek Reduced", Script::greek,
                 "Isopsephy reduced by dropping its zeros: iota 1, rho 1, omega 8, koppa 9, sampi 9.",
                 {}, WordRule::none};
  for (const MethodLetter& l : kIsopsephy) {
    // Drops trailing zeros, 900 to 90 to 9. The loop ends only for a nonzero value, so kIsopsephy
    // must not hold a 0.
    uint32_t value = l.value;
    while (value % 10 == 0) value /= 10;
    reduced.letters.push_back({l.character, value});
  }
  v.push_back(reduced);
}

// ---------------------------------------------------------------- English

template <class Value>
Method english(const char* name, const char* title, const char* description, Value value) {
  // Only capitals are listed; a small letter reaches its entry through the upper-case step of
  // letter_index.
  Method m{name, title, Script::english, description, {}, WordRule::none};
  for (int n = 0; n < 26; ++n) m.letters.push_back({static_cast<char32_t>('A' + n), value(n)});
  return m;
}

void add_english(std::vector<Method>& v) {
  v.push_back(english("english-ordinal", "English Ordinal", "Each letter its place in the alphabet, a 1 to z 26.",
                      [](int n) { return static_cast<uint32_t>(n + 1); }));
  // The remainder cycles through nine letters: i (8) gives 9, j (9) starts again at 1, and z (25)
  // gives 25 % 9 + 1 = 8.
  v.push_back(english("english-reduction", "English Reduction",
                      "The ordinal reduced to one digit: a 1 to i 9, j 1 to r 9, s 1 to z 8.",
                      [](int n) { return static_cast<uint32_t>(n % 9 + 1); }));
  v.push_back(english("english-reverse", "English Reverse Ordinal", "The alphabet counted backwards: a 26 to z 1.",
                      [](int n) { return static_cast<uint32_t>(26 - n); }));
  v.push_back(english("sumerian", "Sumerian", "The ordinal times six: a 6, b 12 ... z 156.",
                      [](int n) { return static_cast<uint32_t>(6 * (n + 1)); }));
  v.push_back(english("english-standard", "English Standard",
                      "The Hebrew pattern on the Latin alphabet: a 1 to i 9, j 10 to r 90, s 100 to z 800.", [](int n) {
                        // Same three ranges as standard(), carried on to 26 letters: j (9) is 10,
                        // r (17) is 90, s (18) is 100 and z (25) is 800.
                        return static_cast<uint32_t>(n < 9 ? n + 1 : n < 18 ? (n - 8) * 10 : (n - 17) * 100);
                      }));
  // For a reverse ordinal r the single digit is (r - 1) % 9 + 1, and r - 1 is 25 - n: a gives 25 %
  // 9 + 1 = 8, r gives 8 % 9 + 1 = 9.
  v.push_back(english("english-reverse-reduction", "English Reverse Reduction",
                      "The reverse ordinal reduced to one digit: a 8 (26), b 7 (25) ... r 9, s 8 ... z 1.",
                      [](int n) { return static_cast<uint32_t>((25 - n) % 9 + 1); }));
  v.push_back(english("sumerian-reverse", "Sumerian Reversed", "The reverse ordinal times six: a 156 ... z 6.",
                      [](int n) { return static_cast<uint32_t>(6 * (26 - n)); }));
}

std::vector<Method> make_methods() {
  std::vector<Method> v;
  add_hebrew(v);
  add_greek(v);
  add_english(v);
  return v;
}

// Compares without regard to case, byte by byte. The casts to unsigned char matter because
// std::tolower is undefined for negative values other than EOF, which bytes above 127 can become
// as plain char.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct RuleName {
  WordRule rule;
  const char* name;
  const char* description;
};
// One row per WordRule, read in both directions: rule_name and rule_description search by rule,
// rule_from_name by name. A new rule needs a row here, or it would be named "none" and described
// by an empty string.
constexpr RuleName kRules[] = {
    {WordRule::none, "none", "A word is the sum of its letters."},
    {WordRule::add_letters, "add-letters", "A word is the sum of its letters plus the number of its letters."},
    {WordRule::add_one, "add-one", "A word is the sum of its letters plus one."},
    {WordRule::building, "building", "Each letter adds the sum of itself and all letters before it in the word."},
    {WordRule::positional, "positional", "Each letter counts its value times its place in the word, from 1."},
    {WordRule::square_word, "square-word", "A word is the square of the sum of its letters."},
    {WordRule::digit_root, "digit-root",
     "A word is the sum of its letters reduced by summing its digits until one digit is left."},
    {WordRule::first_letter, "first-letter", "A word is valued by its first letter alone."},
    {WordRule::last_letter, "last-letter", "A word is valued by its last letter alone."},
};

bool is_mark(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// The first character of a character's canonical decomposition (its base
// letter), or the character itself.
UChar32 base_letter(UChar32 c) {
  // Used to look past accents and points: ά (U+03AC) decomposes to α followed by an accent, and α
  // is returned.
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  if (U_FAILURE(err)) return c;
  UChar parts[16];
  const int32_t n = unorm2_getDecomposition(nfd, c, parts, 16, &err);
  // A character without a decomposition gives a negative length, and one too long for the buffer
  // gives an error; both return the character unchanged.
  if (U_FAILURE(err) || n <= 0) return c;
  UChar32 base;
  int32_t i = 0;
  // Reads a whole code point, so a base letter stored as a surrogate pair is not cut in half.
  U16_NEXT(parts, i, n, base);
  return base;
}

// Returns the index of the first matching entry, or -1. The character itself is tried first, so an
// entry made for one form, such as final sigma, wins over its capital. Upper and lower case are
// both tried because a table may list either.
int letter_index(const std::vector<MethodLetter>& letters, UChar32 c) {
  auto find = [&](UChar32 x) {
    for (size_t i = 0; i < letters.size(); ++i)
      if (letters[i].character == static_cast<char32_t>(x)) return static_cast<int>(i);
    return -1;
  };
  int i = find(c);
  if (i < 0) i = find(u_toupper(c));
  if (i < 0) i = find(u_tolower(c));
  if (i >= 0) return i;
  // The accented character had no entry in any case, so the same three tries are made for its
  // base: ά finds nothing, its base α finds nothing, and α's capital U+0391 matches. An unchanged
  // base would only repeat the failed search, hence the early -1.
  const UChar32 base = base_letter(c);
  if (base == c) return -1;
  i = find(base);
  if (i < 0) i = find(u_toupper(base));
  if (i < 0) i = find(u_tolower(base));
  return i;
}

// Characters that may not be letters whatever a table says: controls, and the apostrophe and
// hyphen, which have a joining role of their own.
bool reserved(char32_t c) { return c < 0x20 || c == 0x7F || c == '\'' || c == '-'; }

std::string number(uint64_t n) { return std::to_string(n); }

}  // namespace

const std::vector<Method>& builtin_methods() {
  // Built on the first call and once only, even if several threads arrive together. The vector is
  // const from then on, so references and pointers into it hold for as long as the static lives.
  static const std::vector<Method> methods = make_methods();
  return methods;
}

// The pointer refers into the shared table and is not the caller's to free; an unknown name gives
// nullptr.
const Method* find_method(std::string_view name) {
  for (const Method& m : builtin_methods())
    if (same_name(m.name, name)) return &m;
  return nullptr;
}

std::string method_names(std::string_view sep) {
  std::string out;
  for (const Method& m : builtin_methods()) {
    if (!out.empty()) out += sep;
    out += m.name;
  }
  return out;
}

const char* script_title(Script s) {
  switch (s) {
    case Script::hebrew: return "Hebrew";
    case Script::greek: return "Greek";
    case Script::english: return "English";
  }
  return "";
}

const char* rule_name(WordRule r) {
  for (const RuleName& n : kRules)
    if (n.rule == r) return n.name;
  return "none";
}

// On an unknown name r is left as it was, so a caller may set a default beforehand.
bool rule_from_name(std::string_view name, WordRule& r) {
  for (const RuleName& n : kRules) {
    if (same_name(n.name, name)) {
      r = n.rule;
      return true;
    }
  }
  return false;
}

std::string rule_names() {
  std::string out;
  for (const RuleName& n : kRules) {
    if (!out.empty()) out += ", ";
    out += n.name;
  }
  return out;
}

const char* rule_description(WordRule r) {
  for (const RuleName& n : kRules)
    if (n.rule == r) return n.description;
  return "";
}

// Tells whether the method's letters can be held as 16-bit values with plain summing, the form
// letters_from_cypher takes. Only single letters are measured, not word totals: hebrew-square
// fails because tav is 160000, while hebrew-triangular passes with 1495 as its highest.
bool fits_16_bits(const Method& m) {
  if (m.rule != WordRule::none) return false;
  for (const MethodLetter& l : m.letters)
    if (l.value > 65535) return false;
  return true;
}

// A result of 0 stands both for a character that is no letter and for a letter listed with value
// 0; the callers here treat the two alike.
uint32_t character_value(const std::vector<MethodLetter>& letters, char32_t c) {
  const int i = letter_index(letters, static_cast<UChar32>(c));
  return i < 0 ? 0 : letters[static_cast<size_t>(i)].value;
}

void letters_of_codes(const std::vector<MethodLetter>& letters, const char32_t unicode[256], int which[256]) {
  for (int code = 0; code < 256; ++code) {
    which[code] = -1;
    const char32_t u = unicode[code];
    // Both the code and the character it stands for are tested, since the character set decides
    // how one maps to the other. Codes up to the blank (0x20) never become letters, whatever they
    // map to.
    if (code < 0x21 || code == '\'' || code == '-' || reserved(u)) continue;
    which[code] = letter_index(letters, static_cast<UChar32>(u));
  }
}

// Turns a method into a table indexed by code, so that word_value can work without looking up
// characters. wrap16 keeps its default of false, so sums are not cut to 16 bits as a cypher's are.
LetterTable letters_for(const Method& m, const char32_t unicode[256], bool hyphen_joins) {
  int which[256];
  letters_of_codes(m.letters, unicode, which);
  LetterTable t;
  for (int c = 0; c < 256; ++c) {
    t.value[c] = which[c] >= 0 ? m.letters[static_cast<size_t>(which[c])].value : 0;
    t.word[c] = t.value[c] != 0;
  }
  // Has to come after the loop, which cleared these two flags because letters_of_codes gives both
  // codes no letter. They join words with value 0, and word_value's rules pass over them.
  t.word[static_cast<unsigned char>('\'')] = true;
  t.word[static_cast<unsigned char>('-')] = hyphen_joins;
  t.rule = m.rule;
  return t;
}

// Splits UTF-8 text into words in a single pass and values each one. A valued character or a
// joiner opens or continues a word, marks and format characters stay with the word around them,
// and anything else closes it through finish. Words are valued one by one because most rules
// depend on word limits: under hebrew-add-one אב-ג is 6+1 = 7 when the hyphen joins and 4+4 = 8
// when it does not.
Valuation value_utf8(const Method& m, std::string_view utf8, bool hyphen_joins) {
  Valuation out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t n = static_cast<int32_t>(utf8.size());
  ValuedWord word;
  size_t word_start = 0;
  bool in_word = false;
  auto finish = [&](size_t end) {
    // Makes repeated calls harmless, so a run of blanks closes a word just once.
    if (!in_word) return;
    in_word = false;
    std::vector<uint32_t> values;
    for (const ValuedLetter& l : word.letters) values.push_back(l.value);
    word.value = rule_value(m.rule, values);
    word.text = std::string(utf8.substr(word_start, end - word_start));
    // A word made of joiners alone, such as a single apostrophe, has no letters and the value 0,
    // and is left out of the list and the total.
    if (word.value != 0) {
      out.total += word.value;
      out.words.push_back(std::move(word));
    }
    // The word may just have been moved from, so it is replaced by a fresh one before the next
    // letters are added.
    word = ValuedWord{};
  };
  int32_t i = 0;
  size_t last_end = 0;
  while (i < n) {
    const size_t at = static_cast<size_t>(i);
    UChar32 c;
    U8_NEXT(bytes, i, n, c);
    // Ill-formed bytes separate words like a blank; the word's text ends before them, at the
    // position where this read began.
    if (c < 0) {
      finish(at);
      continue;
    }
    // Points, accents and format characters belong to the word they stand in.
    if (is_mark(c) || u_charType(c) == U_FORMAT_CHAR) {
      // Moves the end along so that a word closing the text keeps its last points. Outside a word
      // a mark is passed over and does not open one.
      if (in_word) last_end = static_cast<size_t>(i);
      continue;
    }
    const bool apostrophe = c == '\'' || c == 0x2019 || c == 0x02BC;
    const bool hyphen = c == '-' || c == 0x05BE;
    // Joiners are given 0 without asking the table, so an entry for one of them could not turn it
    // into a letter. The typographic apostrophes and the Hebrew maqaf (U+05BE) act as their ASCII
    // counterparts do.
    const uint32_t value = apostrophe || hyphen ? 0 : character_value(m.letters, static_cast<char32_t>(c));
    if (value == 0 && !apostrophe && !(hyphen && hyphen_joins)) {
      finish(at);
      continue;
    }
    if (!in_word) {
      in_word = true;
      // A joiner can open a word too, so a leading apostrophe is part of the word's text though it
      // adds no letter.
      word_start = at;
    }
    last_end = static_cast<size_t>(i);
    // The value is that of the character as written, while the stored character is its base
    // letter: ά is kept as α.
    if (value != 0) word.letters.push_back({static_cast<char32_t>(base_letter(c)), value});
  }
  finish(in_word ? last_end : static_cast<size_t>(n));
  return out;
}

uint64_t rule_value(WordRule r, const std::vector<uint32_t>& values) {
  LetterTable t;
  t.rule = r;
  // The letters as codes 1, 2, ... of a table of their own, a chunk of at
  // most 255 letters: the rules' arithmetic is word_value's alone.
  if (values.size() <= 255) {
    std::string codes;
    for (size_t i = 0; i < values.size(); ++i) {
      // Code 0 is left unused, so 255 letters fill the table. Each position gets its own code even
      // when values repeat, which keeps order and places intact. An empty list gives an empty
      // string, and word_value returns 0 for it under every rule.
      t.value[i + 1] = values[i];
      codes.push_back(static_cast<char>(i + 1));
    }
    return word_value(t, codes.data(), codes.size());
  }
  // A longer word has more letters than there are codes, so the running figures of word_value are
  // kept directly. Each entry counts as a letter here, which suits the lists value_utf8 builds,
  // since it stores no letter of value 0.
  uint64_t sum = 0, built = 0, placed = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    sum += values[i];
    built += sum;
    placed += values[i] * (i + 1);
  }
  switch (r) {
    case WordRule::add_letters: return sum + values.size();
    case WordRule::add_one: return sum + 1;
    case WordRule::building: return built;
    case WordRule::positional: return placed;
    case WordRule::square_word: return sum * sum;
    // Repeated digit sums keep the remainder by 9, so this equals word_value's loop: 999 gives 998
    // % 9 + 1 = 9, as 9+9+9 = 27 and 2+7 = 9 do.
    case WordRule::digit_root: return sum == 0 ? 0 : (sum - 1) % 9 + 1;
    case WordRule::first_letter: return values.front();
    case WordRule::last_letter: return values.back();
    case WordRule::none: break;
  }
  return sum;
}

// Writes the sum as a reader would work it out, while the results of most rules come from
// rule_value, so the text agrees with the valuation. For values 1 and 2, add_letters gives "1+2 =
// 3, + 2 letters = 5".
std::string rule_steps(WordRule r, const std::vector<uint32_t>& values) {
  std::string sum_text;
  uint64_t sum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) sum_text += '+';
    sum_text += number(values[i]);
    sum += values[i];
  }
  const std::string summed = sum_text + " = " + number(sum);
  switch (r) {
    case WordRule::none: return summed;
    case WordRule::add_letters:
      return summed + ", + " + number(values.size()) + " letters = " + number(rule_value(r, values));
    case WordRule::add_one: return summed + ", + 1 = " + number(rule_value(r, values));
    case WordRule::building: {
      std::string s = "building: ";
      uint64_t running = 0;
      for (size_t i = 0; i < values.size(); ++i) {
        // Each term shown is the total so far, not the letter: values 1, 2, 3 give "building:
        // 1+3+6 = 10".
        running += values[i];
        if (i > 0) s += '+';
        s += number(running);
      }
      return s + " = " + number(rule_value(r, values));
    }
    case WordRule::positional: {
      std::string s = "positional: ";
      for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) s += '+';
        // The place comes first, then the value: values 5 and 3 give "positional: 1x5+2x3 = 11".
        s += number(i + 1) + "x" + number(values[i]);
      }
      return s + " = " + number(rule_value(r, values));
    }
    case WordRule::square_word: return summed + ", squared = " + number(rule_value(r, values));
    case WordRule::digit_root: {
      std::string s = summed;
      // Each round adds one step until a single digit remains: values 30 and 9 give "30+9 = 39,
      // 3+9 = 12, 1+2 = 3". A sum of 9 or less needs no round and is shown as it is.
      while (sum > 9) {
        std::string digits;
        uint64_t next = 0;
        const std::string d = number(sum);
        for (size_t i = 0; i < d.size(); ++i) {
          if (i > 0) digits += '+';
          digits += d[i];
          next += static_cast<uint64_t>(d[i] - '0');
        }
        s += ", " + digits + " = " + number(next);
        sum = next;
      }
      return s;
    }
    // front() and back() are undefined on an empty vector, so an empty list is shown as 0 here and
    // in the next case.
    case WordRule::first_letter: return "first letter = " + number(values.empty() ? 0 : values.front());
    case WordRule::last_letter: return "last letter = " + number(values.empty() ? 0 : values.back());
  }
  return summed;
}

}  // namespace engine
