// The calls that the per-call benchmarks make of every export, shared by
// the host benchmarks (through InstallerStack) and the Windows loader
// (through the real DLL), so that both measure the same arguments.
//
// Two sizes of each call: "short" at the default string size of 1024 with
// arguments of a few dozen units, as a script typically passes them, and
// "long" at string size 8192 with arguments near the largest the size
// allows. Where an argument is itself a result of the plug-in (the carrier
// for Utf8ToGbk, the cipher text for AES_ECB_128_Decrypt) the builder asks
// the caller to make it, through the same route that is then measured.
//
// Header-only and free of the library, like mixed_text.h; what each export
// pops and pushes comes from the export table, itself plain constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plugin/export_table.h"
#include "support/mixed_text.h"

namespace vornelix::bench {

struct CallCase {
  std::string export_name;
  std::string size_label; // "short" or "long"
  int32_t string_size;
  // Top of the stack first: the order the export pops them.
  std::vector<std::u16string> arguments;

  std::string Name() const { return export_name + "/" + size_label; }

  // How the export pops and pushes, for the frame-alone baseline that pops
  // and pushes the same way.
  const plugin::ExportFacts &Facts() const {
    return *plugin::FindExportFacts(export_name.c_str());
  }
};

// Runs one export with the arguments (top first) at the string size and
// returns what it pushed.
using Caller = std::function<std::u16string(
    const std::string &export_name,
    const std::vector<std::u16string> &arguments, int32_t string_size)>;

inline std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Mixed text of at most `units` UTF-16 units for the size's call.
inline std::u16string TextOfUnits(size_t units, uint32_t seed,
                                  bool even_runs = false) {
  std::u16string text = MixedText(2 * units, seed, even_runs);
  if (text.size() > units) {
    text.resize(units);
  }
  return text;
}

// A text of at most `units` units that GbkToUtf8 turns into a non-empty
// carrier: its UTF-8 bytes must pair up into code page 936 codes all the
// way, which few long texts do. It is made of blocks of up to 40 units that
// each pass on their own (Chinese runs of even length make that likely), so
// the whole passes too: each block's bytes end where a code ends.
inline std::u16string CarrierSource(size_t units, int32_t string_size,
                                    const Caller &call) {
  std::u16string text;
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    const std::u16string block =
        TextOfUnits(units < 40 ? units : 40, seed, true);
    if (text.size() + block.size() > units) {
      break;
    }
    if (!call("GbkToUtf8", {block}, string_size).empty()) {
      text += block;
    }
  }
  return text;
}

inline std::vector<CallCase> CallCases(const Caller &call) {
  struct Size {
    const char *label;
    int32_t string_size;
    size_t text_units;      // the text of the encoding exports and substr
    size_t plain_gbk_bytes; // the plaintext of the AES exports
  };
  // The long plaintext is the largest whose Base64 cipher text still fits
  // into 8191 units, so that its decryption is a real one.
  static const Size kSizes[] = {{"short", 1024, 40, 48},
                                {"long", 8192, 8191, 6127}};
  const std::u16string key = u"0123456789abcdef";
  std::vector<CallCase> cases;
  for (const Size &size : kSizes) {
    const int32_t s = size.string_size;
    const std::string label = size.label;
    const std::u16string text = TextOfUnits(size.text_units, 7);
    const std::u16string source = CarrierSource(size.text_units, s, call);
    const std::u16string carrier = call("GbkToUtf8", {source}, s);
    const std::u16string plain = MixedText(size.plain_gbk_bytes, 11);
    const std::u16string cipher = call("AES_ECB_128_Encrypt", {plain, key}, s);
    // The needle comes from the far end of the haystack for the direction
    // searched, so that the scan runs over nearly all of it.
    const size_t needle_units = size.text_units > 100 ? 16 : 4;
    const std::u16string find_needle =
        text.substr(text.size() - needle_units - 3, needle_units);
    const std::u16string rfind_needle = text.substr(3, needle_units);
    const int32_t piece_start = static_cast<int32_t>(text.size() / 8);
    const int32_t piece_length = static_cast<int32_t>(text.size() / 2);

    cases.push_back({"GbkToUtf8", label, s, {source}});
    cases.push_back({"Utf8ToGbk", label, s, {carrier}});
    cases.push_back({"UrlEncode", label, s, {text}});
    cases.push_back({"AES_ECB_128_Encrypt", label, s, {plain, key}});
    cases.push_back({"AES_ECB_128_Decrypt", label, s, {cipher, key}});
    cases.push_back({"FindCharPos", label, s, {text, find_needle, u"0"}});
    cases.push_back({"rFindCharPos", label, s, {text, rfind_needle, u"0"}});
    cases.push_back({"substr",
                     label,
                     s,
                     {text, Decimal(piece_start), Decimal(piece_length)}});
  }
  // The cases follow the export list: a new export without a case here, or
  // a case of an export that has gone, stops the benchmarks.
  for (const plugin::ExportFacts &facts : plugin::kExportTable) {
    size_t found = 0;
    for (const CallCase &c : cases) {
      if (c.export_name == facts.name) {
        ++found;
      }
    }
    if (found != sizeof kSizes / sizeof kSizes[0]) {
      std::fprintf(stderr, "no call case of each size for %s\n", facts.name);
      std::abort();
    }
  }
  for (const CallCase &c : cases) {
    if (plugin::FindExportFacts(c.export_name.c_str()) == nullptr) {
      std::fprintf(stderr, "a call case of %s, which is no export\n",
                   c.export_name.c_str());
      std::abort();
    }
  }
  return cases;
}

} // namespace vornelix::bench
