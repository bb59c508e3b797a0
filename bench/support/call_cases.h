// The calls that the per-call benchmarks make of every export, shared by
// the host benchmarks (through InstallerStack) and the Windows loader
// (through the real DLL), so that both measure the same arguments.
//
// Two sizes of each call: "short" at the default string size of 1024 with
// arguments of a few dozen units, as a script typically passes them, and
// "long" at string size 8192 with arguments near the largest the size
// allows. Each argument follows from its kind and name in the export
// table. Where an argument is itself a result of the plug-in (a carrier, a
// cipher text) the builder asks the caller to make it, through the same
// route that is then measured.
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

// An argument that is itself a result of the plug-in, and the call that
// makes it. That call is also the maker's own case, so that the row of the
// maker measures the very call whose result the taker's row passes on.
struct MadeArgument {
  const char *name; // the argument's name in the export table
  const char *maker;
  std::vector<std::u16string> maker_arguments;
  std::u16string value;
};

[[noreturn]] inline void NoCase(const char *export_name, const char *why) {
  std::fprintf(stderr, "no call case for %s: %s\n", export_name, why);
  std::abort();
}

// Whether the search ends at the start of its haystack: asked of the
// export itself, with a haystack of two equal units and a needle of one,
// every number 0.
inline bool SearchesBackward(const plugin::ExportFacts &facts,
                             int32_t string_size, const Caller &call) {
  std::vector<std::u16string> probe;
  for (size_t i = 0; i < facts.pop_count; ++i) {
    const std::string name = facts.pops[i].name;
    probe.push_back(name == "haystack" ? u"xx"
                    : name == "needle" ? u"x"
                                       : u"0");
  }
  const std::u16string found = call(facts.name, probe, string_size);
  if (found != u"0" && found != u"1") {
    NoCase(facts.name, "a needle, but no search either way");
  }
  return found == u"1";
}

// The cases follow the export table: each argument is made from its kind
// and name, so that a new export whose arguments are of these names has
// its cases without an edit here, and one with an argument of a new name
// stops the benchmarks until it has a rule.
inline std::vector<CallCase> CallCases(const Caller &call) {
  struct Size {
    const char *label;
    int32_t string_size;
    size_t text_units;      // every text, haystack and carrier source
    size_t plain_gbk_bytes; // the plaintext of a cipher text
  };
  // The long plaintext is the largest whose Base64 cipher text still fits
  // into 8191 units, so that its decryption is a real one.
  static const Size kSizes[] = {{"short", 1024, 40, 48},
                                {"long", 8192, 8191, 6127}};
  const std::u16string key = u"0123456789abcdef";
  std::vector<CallCase> cases;
  for (const Size &size : kSizes) {
    const int32_t s = size.string_size;
    const std::u16string text = TextOfUnits(size.text_units, 7);
    MadeArgument made[] = {
        {"carrier", "GbkToUtf8", {CarrierSource(size.text_units, s, call)}, {}},
        {"base64",
         "AES_ECB_128_Encrypt",
         {MixedText(size.plain_gbk_bytes, 11), key},
         {}}};
    for (MadeArgument &argument : made) {
      const plugin::ExportFacts *maker =
          plugin::FindExportFacts(argument.maker);
      if (maker == nullptr ||
          maker->pop_count != argument.maker_arguments.size()) {
        NoCase(argument.maker, "it no longer makes an argument as it did");
      }
      argument.value = call(argument.maker, argument.maker_arguments, s);
    }
    // Searches scan nearly all of the haystack: the needle comes from the
    // end that the search reaches last, and the search starts at 0. A piece
    // starts an eighth in and is half as long as its text.
    const size_t needle_units = size.text_units > 100 ? 16 : 4;
    const std::u16string needle_near_end =
        text.substr(text.size() - needle_units - 3, needle_units);
    const std::u16string needle_near_start = text.substr(3, needle_units);
    const std::u16string piece_start =
        Decimal(static_cast<int32_t>(text.size() / 8));
    const std::u16string piece_length =
        Decimal(static_cast<int32_t>(text.size() / 2));

    for (const plugin::ExportFacts &facts : plugin::kExportTable) {
      CallCase c{facts.name, size.label, s, {}};
      for (const MadeArgument &argument : made) {
        if (c.export_name == argument.maker) {
          c.arguments = argument.maker_arguments;
        }
      }
      const bool search =
          facts.pop_count > 0 && std::string(facts.pops[0].name) == "haystack";
      for (size_t i = c.arguments.size(); i < facts.pop_count; ++i) {
        const plugin::Parameter &pop = facts.pops[i];
        const std::string name = pop.name;
        const MadeArgument *from = nullptr;
        for (const MadeArgument &argument : made) {
          from = name == argument.name ? &argument : from;
        }
        if (pop.kind == plugin::ValueKind::kKey) {
          c.arguments.push_back(key);
        } else if (from != nullptr) {
          c.arguments.push_back(from->value);
        } else if (name == "text" || name == "haystack") {
          c.arguments.push_back(text);
        } else if (name == "needle") {
          c.arguments.push_back(SearchesBackward(facts, s, call)
                                    ? needle_near_start
                                    : needle_near_end);
        } else if (name == "start") {
          c.arguments.push_back(search ? u"0" : piece_start);
        } else if (name == "length") {
          c.arguments.push_back(piece_length);
        } else {
          NoCase(facts.name, "an argument of a name without a rule");
        }
      }
      cases.push_back(c);
    }
  }
  return cases;
}

} // namespace vornelix::bench
