// UrlEncodeBytes beside the loop a caller would write by hand (the C
// library's isalnum and isspace under the "C" locale, a std::string
// reserved for the worst case), on the code page 936 bytes of 1 MiB of mixed
// Chinese and ASCII text. The set-up checks that both give the same text.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "encoding/codepage.h"
#include "encoding/url_encode.h"
#include "support/mixed_text.h"

namespace {

using vornelix::ByteString;

constexpr size_t kMiB = 1024 * 1024;

ByteString Sample() {
  const std::u16string text = vornelix::bench::MixedText(kMiB);
  return vornelix::encoding::WideToGbk(
             vornelix::WideString(text.data(), text.size()))
      .value;
}

std::string ReferenceEncode(const ByteString &bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(3 * bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = bytes[i];
    if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.') {
      out += static_cast<char>(byte);
    } else if (std::isspace(byte)) {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

void Ours_UrlEncodeBytes(benchmark::State &state) {
  const ByteString bytes = Sample();
  for (auto _ : state) {
    ByteString text = vornelix::encoding::UrlEncodeBytes(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void Loop_UrlEncodeBytes(benchmark::State &state) {
  const ByteString bytes = Sample();
  const ByteString ours = vornelix::encoding::UrlEncodeBytes(bytes);
  const std::string reference = ReferenceEncode(bytes);
  if (bytes.size() != kMiB || reference.size() != ours.size() ||
      std::memcmp(reference.data(), ours.data(), ours.size()) != 0) {
    state.SkipWithError("the loop and ours differ");
    return;
  }
  for (auto _ : state) {
    std::string text = ReferenceEncode(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

BENCHMARK(Ours_UrlEncodeBytes);
BENCHMARK(Loop_UrlEncodeBytes);

} // namespace
