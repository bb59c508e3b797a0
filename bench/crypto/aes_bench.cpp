// Our AES-128 beside OpenSSL's EVP AES-128-ECB on the same data in one run.
// Every measurement comes in a pair, Ours_<name> and OpenSSL_<name>,
// which bench/run.sh puts side by side:
// - Cipher, InvCipher: one block, in place, each result fed to the next
//   call (the latency of a lone block, EVP's per-call cost included).
// - CipherEcb, InvCipherEcb: the block cipher over a 1 MiB buffer in place
//   (throughput, no padding or Base64).
// - EncryptEcbBase64, DecryptEcbBase64 on 1 KiB and 1 MiB of plaintext: the
//   whole string routine, key set-up, padding and Base64 included, against
//   EVP with PKCS#7 padding and EVP_EncodeBlock / EVP_DecodeBlock.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/aes.h"
#include "crypto/base64.h"
#include "crypto/ecb.h"

namespace {

using vornelix::ByteString;
using vornelix::crypto::AES;

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

std::vector<uint8_t> Data(size_t count) {
  std::vector<uint8_t> data(count);
  uint32_t x = 0x12345678u;
  for (uint8_t &byte : data) {
    x = x * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

// An EVP context for raw ECB blocks: padding off, so Update handles exactly
// the bytes it is given.
class EvpEcb {
public:
  explicit EvpEcb(bool encrypt) : ctx_(EVP_CIPHER_CTX_new()) {
    if (ctx_ == nullptr ||
        EVP_CipherInit_ex(ctx_, EVP_aes_128_ecb(), nullptr, kKey, nullptr,
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) {
      std::abort();
    }
  }
  ~EvpEcb() { EVP_CIPHER_CTX_free(ctx_); }
  EvpEcb(const EvpEcb &) = delete;
  EvpEcb &operator=(const EvpEcb &) = delete;

  void Run(uint8_t *data, size_t count) {
    int written = 0;
    if (EVP_CipherUpdate(ctx_, data, &written, data, static_cast<int>(count)) !=
        1) {
      std::abort();
    }
  }

private:
  EVP_CIPHER_CTX *ctx_;
};

void Ours_Cipher(benchmark::State &state) {
  const AES aes(kKey);
  std::vector<uint8_t> block = Data(16);
  for (auto _ : state) {
    aes.Cipher(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}

void OpenSSL_Cipher(benchmark::State &state) {
  EvpEcb evp(true);
  std::vector<uint8_t> block = Data(16);
  for (auto _ : state) {
    evp.Run(block.data(), 16);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}

void Ours_InvCipher(benchmark::State &state) {
  const AES aes(kKey);
  std::vector<uint8_t> block = Data(16);
  for (auto _ : state) {
    aes.InvCipher(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}

void OpenSSL_InvCipher(benchmark::State &state) {
  EvpEcb evp(false);
  std::vector<uint8_t> block = Data(16);
  for (auto _ : state) {
    evp.Run(block.data(), 16);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}

template <bool Encrypt> void Ours_Ecb(benchmark::State &state) {
  const AES aes(kKey);
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> data = Data(count);
  for (auto _ : state) {
    for (size_t offset = 0; offset < count; offset += 16) {
      Encrypt ? aes.Cipher(&data[offset]) : aes.InvCipher(&data[offset]);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

template <bool Encrypt> void OpenSSL_Ecb(benchmark::State &state) {
  EvpEcb evp(Encrypt);
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> data = Data(count);
  for (auto _ : state) {
    evp.Run(data.data(), count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

void Ours_EncryptEcbBase64(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
  const ByteString plaintext(data.data(), data.size());
  const ByteString key(kKey, sizeof kKey);
  for (auto _ : state) {
    vornelix::Result<ByteString> text =
        vornelix::crypto::EncryptEcbBase64(plaintext, key);
    benchmark::DoNotOptimize(text.value.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

// The same work with OpenSSL: a fresh context keyed per call, PKCS#7
// padding, then Base64 without line breaks.
ByteString OpenSslEncryptBase64(const ByteString &plaintext) {
  const size_t padded = plaintext.size() / 16 * 16 + 16;
  std::vector<uint8_t> cipher(padded);
  std::vector<uint8_t> text(4 * ((padded + 2) / 3) + 1);
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  int written = 0;
  int last = 0;
  if (ctx == nullptr ||
      EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr) != 1 ||
      EVP_EncryptUpdate(ctx, cipher.data(), &written, plaintext.data(),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx, cipher.data() + written, &last) != 1) {
    std::abort();
  }
  EVP_CIPHER_CTX_free(ctx);
  const int length =
      EVP_EncodeBlock(text.data(), cipher.data(), written + last);
  return ByteString(text.data(), static_cast<size_t>(length));
}

void OpenSSL_EncryptEcbBase64(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
  const ByteString plaintext(data.data(), data.size());
  for (auto _ : state) {
    ByteString text = OpenSslEncryptBase64(plaintext);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

void Ours_DecryptEcbBase64(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
  const ByteString key(kKey, sizeof kKey);
  const ByteString text = vornelix::crypto::EncryptEcbBase64(
                              ByteString(data.data(), data.size()), key)
                              .value;
  for (auto _ : state) {
    vornelix::Result<ByteString> plaintext =
        vornelix::crypto::DecryptEcbBase64(text, key);
    benchmark::DoNotOptimize(plaintext.value.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

void OpenSSL_DecryptEcbBase64(benchmark::State &state) {
  const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
  const ByteString text =
      OpenSslEncryptBase64(ByteString(data.data(), data.size()));
  for (auto _ : state) {
    std::vector<uint8_t> cipher(text.size());
    int decoded = EVP_DecodeBlock(cipher.data(), text.data(),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the bytes that "=" stands for as zeros.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
      --decoded;
    std::vector<uint8_t> plain(static_cast<size_t>(decoded));
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int last = 0;
    if (decoded < 0 || ctx == nullptr ||
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr) !=
            1 ||
        EVP_DecryptUpdate(ctx, plain.data(), &written, cipher.data(),
                          decoded) != 1 ||
        EVP_DecryptFinal_ex(ctx, plain.data() + written, &last) != 1) {
      std::abort();
    }
    EVP_CIPHER_CTX_free(ctx);
    ByteString plaintext(plain.data(), static_cast<size_t>(written + last));
    benchmark::DoNotOptimize(plaintext.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          state.range(0));
}

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;

BENCHMARK(Ours_Cipher);
BENCHMARK(OpenSSL_Cipher);
BENCHMARK(Ours_InvCipher);
BENCHMARK(OpenSSL_InvCipher);
BENCHMARK_TEMPLATE(Ours_Ecb, true)->Name("Ours_CipherEcb")->Arg(kMiB);
BENCHMARK_TEMPLATE(OpenSSL_Ecb, true)->Name("OpenSSL_CipherEcb")->Arg(kMiB);
BENCHMARK_TEMPLATE(Ours_Ecb, false)->Name("Ours_InvCipherEcb")->Arg(kMiB);
BENCHMARK_TEMPLATE(OpenSSL_Ecb, false)->Name("OpenSSL_InvCipherEcb")->Arg(kMiB);
BENCHMARK(Ours_EncryptEcbBase64)->Arg(kKiB)->Arg(kMiB);
BENCHMARK(OpenSSL_EncryptEcbBase64)->Arg(kKiB)->Arg(kMiB);
BENCHMARK(Ours_DecryptEcbBase64)->Arg(kKiB)->Arg(kMiB);
BENCHMARK(OpenSSL_DecryptEcbBase64)->Arg(kKiB)->Arg(kMiB);

} // namespace

BENCHMARK_MAIN();
