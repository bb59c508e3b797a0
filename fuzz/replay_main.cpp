// Runs a fuzz target over files instead of under libFuzzer, so that every
// target also builds with gcc, and a corpus or a crash input
// replays without clang:
//
//   base64_decode_replay fuzz/corpus/base64_decode crash-1234
//
// Each argument is a file or a directory of files; every file is one input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool RunFile(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  // An empty input still gets a valid pointer, as libFuzzer gives one.
  std::vector<uint8_t> input(bytes.begin(), bytes.end());
  input.reserve(1);
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

} // namespace

int main(int argc, char **argv) {
  size_t runs = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto &entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
          ok = RunFile(entry.path()) && ok;
          ++runs;
        }
      }
    } else {
      ok = RunFile(path) && ok;
      ++runs;
    }
  }
  std::printf("replayed %zu inputs\n", runs);
  return ok ? 0 : 1;
}
