// The host's code page 936 conversions beside glibc's iconv for CP936, on
// 1 MiB (code page 936 bytes) of mixed Chinese and ASCII text.
//
// Both sides take the same input and produce a fresh output of their own
// per call: ours returns a new string, iconv converts into a buffer
// allocated for the call at the worst-case size, which is what a caller of
// iconv has to do. The set-up checks that both give the same bytes, so the
// two sides cannot be doing different work.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "encoding/codepage.h"
#include "support/mixed_text.h"

namespace {

using vornelix::ByteString;
using vornelix::WideString;

constexpr size_t kMiB = 1024 * 1024;

WideString Sample() {
  const std::u16string text = vornelix::bench::MixedText(kMiB);
  return WideString(text.data(), text.size());
}

class Iconv {
public:
  Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) {
      iconv_close(cd_);
    }
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in` into `out`; the number of bytes written, or -1.
  long Run(const void *in, size_t in_bytes, void *out, size_t capacity) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char *source = static_cast<char *>(const_cast<void *>(in));
    char *target = static_cast<char *>(out);
    size_t left = in_bytes;
    size_t room = capacity;
    if (iconv(cd_, &source, &left, &target, &room) == static_cast<size_t>(-1)) {
      return -1;
    }
    return static_cast<long>(capacity - room);
  }

private:
  iconv_t cd_;
};

void Ours_WideToGbk(benchmark::State &state) {
  const WideString text = Sample();
  for (auto _ : state) {
    vornelix::Result<ByteString> bytes = vornelix::encoding::WideToGbk(text);
    benchmark::DoNotOptimize(bytes.value.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void Iconv_WideToGbk(benchmark::State &state) {
  const WideString text = Sample();
  Iconv iconv("CP936", "UTF-16LE");
  if (!iconv.ok()) {
    state.SkipWithError("iconv has no CP936");
    return;
  }
  const ByteString ours = vornelix::encoding::WideToGbk(text).value;
  {
    std::unique_ptr<uint8_t[]> out(new uint8_t[2 * text.size()]);
    const long written =
        iconv.Run(text.data(), 2 * text.size(), out.get(), 2 * text.size());
    if (written != static_cast<long>(ours.size()) ||
        std::memcmp(out.get(), ours.data(), ours.size()) != 0) {
      state.SkipWithError("iconv and ours differ on the sample");
      return;
    }
  }
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[2 * text.size()]);
    const long written =
        iconv.Run(text.data(), 2 * text.size(), out.get(), 2 * text.size());
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void Ours_GbkToWide(benchmark::State &state) {
  const WideString sample = Sample();
  const ByteString bytes = vornelix::encoding::WideToGbk(sample).value;
  if (bytes.size() != kMiB ||
      vornelix::encoding::GbkToWide(bytes).value != sample) {
    state.SkipWithError("the sample does not make the round trip");
    return;
  }
  for (auto _ : state) {
    vornelix::Result<WideString> text = vornelix::encoding::GbkToWide(bytes);
    benchmark::DoNotOptimize(text.value.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void Iconv_GbkToWide(benchmark::State &state) {
  const WideString sample = Sample();
  const ByteString bytes = vornelix::encoding::WideToGbk(sample).value;
  Iconv iconv("UTF-16LE", "CP936");
  if (!iconv.ok()) {
    state.SkipWithError("iconv has no CP936");
    return;
  }
  {
    std::unique_ptr<char16_t[]> out(new char16_t[bytes.size()]);
    const long written =
        iconv.Run(bytes.data(), bytes.size(), out.get(), 2 * bytes.size());
    if (written != static_cast<long>(2 * sample.size()) ||
        std::memcmp(out.get(), sample.data(), 2 * sample.size()) != 0) {
      state.SkipWithError("iconv and ours differ on the sample");
      return;
    }
  }
  for (auto _ : state) {
    std::unique_ptr<char16_t[]> out(new char16_t[bytes.size()]);
    const long written =
        iconv.Run(bytes.data(), bytes.size(), out.get(), 2 * bytes.size());
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

BENCHMARK(Ours_WideToGbk);
BENCHMARK(Iconv_WideToGbk);
BENCHMARK(Ours_GbkToWide);
BENCHMARK(Iconv_GbkToWide);

} // namespace
