// Benchmark inputs that look like what installers carry: Chinese runs and
// ASCII words mixed, from a fixed-seed generator so that every run and both
// builds (host benchmarks, Windows loader) measure the same text.
//
// Header-only and free of the library, so that the loader, which knows the
// plug-in only through its DLL, can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornelix::bench {

// The 128 most frequent characters of written Chinese; together they make
// up roughly half of running text, which keeps the code page tables' hot
// part small as real text does.
constexpr char16_t kCommonHanzi[128] = {
    0x7684, 0x4E00, 0x662F, 0x4E0D, 0x4E86, 0x4EBA, 0x6211, 0x5728, 0x6709,
    0x4ED6, 0x8FD9, 0x4E2D, 0x5927, 0x6765, 0x4E0A, 0x56FD, 0x4E2A, 0x5230,
    0x8BF4, 0x4EEC, 0x4E3A, 0x5B50, 0x548C, 0x4F60, 0x5730, 0x51FA, 0x9053,
    0x4E5F, 0x65F6, 0x5E74, 0x5F97, 0x5C31, 0x90A3, 0x8981, 0x4E0B, 0x4EE5,
    0x751F, 0x4F1A, 0x81EA, 0x7740, 0x53BB, 0x4E4B, 0x8FC7, 0x5BB6, 0x5B66,
    0x5BF9, 0x53EF, 0x5979, 0x91CC, 0x540E, 0x5C0F, 0x4E48, 0x5FC3, 0x591A,
    0x5929, 0x800C, 0x80FD, 0x597D, 0x90FD, 0x7136, 0x6CA1, 0x65E5, 0x4E8E,
    0x8D77, 0x8FD8, 0x53D1, 0x6210, 0x4E8B, 0x53EA, 0x4F5C, 0x5F53, 0x60F3,
    0x770B, 0x6587, 0x65E0, 0x5F00, 0x624B, 0x5341, 0x7528, 0x4E3B, 0x884C,
    0x65B9, 0x53C8, 0x5982, 0x524D, 0x6240, 0x672C, 0x89C1, 0x7ECF, 0x5934,
    0x9762, 0x516C, 0x540C, 0x4E09, 0x5DF2, 0x8001, 0x4ECE, 0x52A8, 0x4E24,
    0x957F, 0x77E5, 0x6C11, 0x6837, 0x73B0, 0x5206, 0x5C06, 0x5916, 0x4F46,
    0x8EAB, 0x4E9B, 0x4E0E, 0x9AD8, 0x610F, 0x8FDB, 0x628A, 0x6CD5, 0x6B64,
    0x5B9E, 0x56DE, 0x4E8C, 0x7406, 0x7F8E, 0x70B9, 0x6708, 0x660E, 0x5176,
    0x79CD, 0x58F0};

class TextGenerator {
public:
  explicit TextGenerator(uint32_t seed = 0x2545F491u) : state_(seed) {}

  // 0 .. bound - 1.
  uint32_t Below(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_ >> 8) * bound) >>
                                 24);
  }

  // One character of a Chinese run: mostly the common ones, the rest spread
  // over the whole CJK block U+4E00-U+9FA5, all of which code page 936 holds.
  char16_t Hanzi() {
    if (Below(5) != 0) {
      return kCommonHanzi[Below(128)];
    }
    return static_cast<char16_t>(0x4E00 + Below(0x9FA5 - 0x4E00 + 1));
  }

  char16_t AsciiWordUnit() {
    static constexpr char kUnits[] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmno"
                                     "pqrstuvwxyzABCDEFGHIJ0123456789";
    return static_cast<char16_t>(kUnits[Below(sizeof kUnits - 1)]);
  }

private:
  uint32_t state_;
};

// Text whose code page 936 form is exactly `gbk_bytes` long: runs of one to
// eight Chinese characters (two, four, six or eight with `even_runs`) and
// ASCII words of one to ten units in about equal numbers, separated by
// blanks, ASCII punctuation or the full-width comma and full stop. Every unit
// is an ASCII character (one byte in code page 936) or a character of two
// bytes.
inline std::u16string MixedText(size_t gbk_bytes, uint32_t seed = 0x2545F491u,
                                bool even_runs = false) {
  TextGenerator random(seed);
  std::u16string text;
  size_t bytes = 0;
  auto add = [&](char16_t unit) {
    const size_t width = unit < 0x80 ? 1 : 2;
    if (bytes + width > gbk_bytes) {
      return false;
    }
    text.push_back(unit);
    bytes += width;
    return true;
  };
  for (;;) {
    if (random.Below(20) < 11) {
      const uint32_t run =
          even_runs ? 2 + 2 * random.Below(4) : 1 + random.Below(8);
      for (uint32_t count = run; count > 0; --count) {
        if (!add(random.Hanzi())) {
          return text + (bytes < gbk_bytes ? u"a" : u"");
        }
      }
    } else {
      for (uint32_t count = 1 + random.Below(10); count > 0; --count) {
        if (!add(random.AsciiWordUnit())) {
          return text;
        }
      }
    }
    static constexpr char16_t kSeparators[10] = {
        u' ', u' ', u' ', u' ', u' ', u' ', u',', u'.', 0xFF0C, 0x3002};
    const uint32_t pick = random.Below(11);
    if (pick < 10 && !add(kSeparators[pick])) {
      return text + (bytes < gbk_bytes ? u"a" : u"");
    }
  }
}

} // namespace vornelix::bench
