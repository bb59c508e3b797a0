// The tool's encrypt and decrypt hand no block back to the allocator that
// still holds the key or the plaintext. The program interposes free() and
// realloc() and looks into every block before it goes; the commands run as
// main() runs them, the result written to a file.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"

extern "C" void *__libc_realloc(void *memory, size_t bytes);
extern "C" void __libc_free(void *memory);

namespace {

// Set while a command runs; what was found, in blocks being released.
const char *watched[2];
bool watching = false;
int found = 0;

bool Holds(const void *memory, size_t bytes, const char *text) {
  const size_t length = std::strlen(text);
  // As UTF-8 or code page 936 bytes (the texts are ASCII), or as UTF-16.
  char wide[64] = {};
  for (size_t i = 0; i < length; ++i) {
    wide[2 * i] = text[i];
  }
  return memmem(memory, bytes, text, length) != nullptr ||
         memmem(memory, bytes, wide, 2 * length) != nullptr;
}

void Inspect(void *memory) {
  if (!watching || memory == nullptr) {
    return;
  }
  const size_t bytes = malloc_usable_size(memory);
  for (const char *text : watched) {
    if (Holds(memory, bytes, text)) {
      ++found;
    }
  }
}

} // namespace

extern "C" void free(void *memory) {
  Inspect(memory);
  __libc_free(memory);
}

// A block that moves is released with what it held; one that stays is not.
extern "C" void *realloc(void *memory, size_t bytes) {
  const int before = found;
  Inspect(memory);
  const int held = found - before;
  found = before;
  void *moved = __libc_realloc(memory, bytes);
  if (moved != memory && moved != nullptr) {
    found += held;
  }
  return moved;
}

namespace vornelix::cli {
namespace {

std::string Temporary(const std::string &name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/vornelix-wipe-" +
         std::to_string(getpid()) + "-" + name;
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}

std::string ReadFile(const std::string &path) {
  std::string bytes;
  std::FILE *file = std::fopen(path.c_str(), "rb");
  char chunk[4096];
  size_t got;
  while (file != nullptr &&
         (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.append(chunk, got);
  }
  if (file != nullptr) {
    (void)std::fclose(file);
  }
  return bytes;
}

int RunCommand(int (*command)(const CommandLine &), const std::string &in,
               const std::string &out, bool string_size) {
  CommandLine line;
  line.operands = {in};
  line.output_file = out;
  line.string_size_given = string_size;
  line.string_size = 8192;
  watching = true;
  const int status = command(line);
  watching = false;
  return status;
}

// The one-pass path and the plain path that a string size takes, both
// ways; the plain decryption's work buffer is crypto::DecryptEcbBase64's
// own, released (and cleared) inside the library.
TEST(ToolWipe, NoReleasedBlockHoldsTheKeyOrThePlaintext) {
  const char *key = "KeyMarker16bytes";
  const std::string secret = "PlaintextMarker";
  ASSERT_EQ(setenv("VORNELIX_KEY", key, 1), 0);
  watched[0] = key;
  watched[1] = secret.c_str();
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += secret + " \xE4\xB8\xAD\xE6\x96\x87 ";
  }
  const std::string plain = Temporary("plain"), cipher = Temporary("cipher"),
                    back = Temporary("back");
  WriteFile(plain, text);
  for (const bool string_size : {false, true}) {
    SCOPED_TRACE(string_size ? "plain path" : "one-pass path");
    found = 0;
    EXPECT_EQ(RunCommand(Encrypt, plain, cipher, string_size), 0);
    EXPECT_EQ(found, 0);
  }
  for (const bool string_size : {false, true}) {
    SCOPED_TRACE(string_size ? "plain path" : "one-pass path");
    found = 0;
    EXPECT_EQ(RunCommand(Decrypt, cipher, back, string_size), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(ReadFile(back), text + "\n");
  }
  (void)std::remove(plain.c_str());
  (void)std::remove(cipher.c_str());
  (void)std::remove(back.c_str());
}

} // namespace
} // namespace vornelix::cli
