// Our Base64 codec beside OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock (the
// same alphabet and padding, no line breaks) on 1 MiB of bytes, and on the
// Base64 text of those bytes.
//
// The encoders each produce a fresh output per call (ours returns a new
// string, OpenSSL writes into a buffer allocated for the call); both
// decoders write into one buffer of the caller's, as both interfaces have
// it. The set-up checks that both sides give the same result.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto/base64.h"

namespace {

using vornelix::ByteString;

constexpr size_t kMiB = 1024 * 1024;

std::vector<uint8_t> Data(size_t count) {
  std::vector<uint8_t> data(count);
  uint32_t x = 0x9E3779B9u;
  for (uint8_t &byte : data) {
    x = x * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

size_t EncodedSize(size_t count) {
  return 4 * ((count + 2) / 3);
}

void Ours_Base64Encode(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(kMiB);
  for (auto _ : state) {
    ByteString text = vornelix::crypto::Base64Encode(
        data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void OpenSSL_Base64Encode(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(kMiB);
  auto encode = [&data] {
    std::unique_ptr<uint8_t[]> text(new uint8_t[EncodedSize(kMiB) + 1]);
    const int length =
        EVP_EncodeBlock(text.get(), data.data(), static_cast<int>(data.size()));
    return ByteString(text.get(), static_cast<size_t>(length));
  };
  if (encode() != vornelix::crypto::Base64Encode(
                      data.data(), static_cast<uint32_t>(data.size()))) {
    state.SkipWithError("OpenSSL and ours differ");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> text(new uint8_t[EncodedSize(kMiB) + 1]);
    const int length =
        EVP_EncodeBlock(text.get(), data.data(), static_cast<int>(data.size()));
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(text.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void Ours_Base64Decode(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(kMiB);
  const ByteString text = vornelix::crypto::Base64Encode(
      data.data(), static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> out(text.size());
  size_t count = vornelix::crypto::Base64Decode(text, out.data()).value;
  if (count != kMiB || std::memcmp(out.data(), data.data(), kMiB) != 0) {
    state.SkipWithError("the round trip fails");
    return;
  }
  for (auto _ : state) {
    vornelix::Result<size_t> decoded =
        vornelix::crypto::Base64Decode(text, out.data());
    benchmark::DoNotOptimize(decoded);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

void OpenSSL_Base64Decode(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(kMiB);
  const ByteString text = vornelix::crypto::Base64Encode(
      data.data(), static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> out(text.size());
  // EVP_DecodeBlock counts the bytes that "=" stands for as zeros.
  const int decoded =
      EVP_DecodeBlock(out.data(), text.data(), static_cast<int>(text.size()));
  if (decoded < static_cast<int>(kMiB) ||
      std::memcmp(out.data(), data.data(), kMiB) != 0) {
    state.SkipWithError("OpenSSL does not decode our text");
    return;
  }
  for (auto _ : state) {
    int count =
        EVP_DecodeBlock(out.data(), text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMiB));
}

BENCHMARK(Ours_Base64Encode);
BENCHMARK(OpenSSL_Base64Encode);
BENCHMARK(Ours_Base64Decode);
BENCHMARK(OpenSSL_Base64Decode);

} // namespace
