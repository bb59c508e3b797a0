// The SSE2 count of the URL encoding held to its plain twin: every byte in
// every lane of a block, and fixed-seed random texts of every length up to
// a few blocks from every alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "encoding/url_length.h"

namespace vornelix::encoding {
namespace {

#if defined(__SSE2__)

TEST(EncodedLength, Sse2CountsEveryByteInEveryLaneAsThePlainLoop) {
  for (int value = 0; value < 256; ++value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    ASSERT_EQ(EncodedLengthPlain(&byte, 1), StaysAsItIs(byte) ? 1u : 3u);
    for (size_t lane = 0; lane < 16; ++lane) {
      std::vector<uint8_t> block(16, 'a');
      block[lane] = byte;
      ASSERT_EQ(EncodedLengthSse2(block.data(), block.size()),
                EncodedLengthPlain(block.data(), block.size()))
          << "byte " << value << " in lane " << lane;
    }
  }
}

TEST(EncodedLength, Sse2EqualsThePlainLoopOnRandomTexts) {
  std::mt19937 random(0x5eed0301u);
  // Mostly the bytes near the rules' edges, where a range test can slip.
  const uint8_t edges[] = {0x00, 0x08, 0x09, 0x0D, 0x0E, 0x1F, ' ',  '-',
                           '.',  '/',  '0',  '9',  ':',  '@',  'A',  'Z',
                           '[',  '_',  '`',  'a',  'z',  '{',  0x7F, 0x80,
                           0xC1, 0xDA, 0xE1, 0xFA, 0xFF};
  std::vector<uint8_t> text(80 + 16);
  for (size_t length = 0; length <= 80; ++length) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t i = 0; i < length; ++i) {
        text[offset + i] = random() % 2 == 0
                               ? edges[random() % sizeof edges]
                               : static_cast<uint8_t>(random() % 256);
      }
      ASSERT_EQ(EncodedLengthSse2(text.data() + offset, length),
                EncodedLengthPlain(text.data() + offset, length))
          << "length " << length << ", offset " << offset;
    }
  }
}

#else

TEST(EncodedLength, Sse2CountsEveryByteInEveryLaneAsThePlainLoop) {
  GTEST_SKIP() << "no SSE2 on this target: the encoder uses the plain loop";
}

#endif

} // namespace
} // namespace vornelix::encoding
