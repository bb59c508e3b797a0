// FindCharPos and rFindCharPos at the largest strings an installer passes
// (8191 units, string size 8192) beside std::u16string_view::find / rfind,
// on the inputs that cost a plain scan most.
//
// "Naive" is the worst case of a scan that tries every start and compares
// from the needle's front: a haystack of one repeated unit and a needle of
// the same unit with a different last one, so every start matches up to the
// needle's end and then fails. "Late" is the worst case of our scan, which
// rejects starts on the needle's first and last units before comparing the
// rest: the needle differs from the haystack one unit before its end.
// Neither needle occurs, so both functions scan every start. The needle
// length is the argument; the naive scan costs most near half the haystack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "search/search.h"

namespace {

using vornelix::WideString;

constexpr size_t kHaystackUnits = 8191;

struct Case {
  WideString haystack;
  WideString needle;
};

Case MakeCase(size_t needle_units, bool late) {
  const std::u16string haystack(kHaystackUnits, u'a');
  std::u16string needle(needle_units, u'a');
  needle[needle_units - (late && needle_units > 2 ? 2 : 1)] = u'b';
  return {WideString(haystack.data(), haystack.size()),
          WideString(needle.data(), needle.size())};
}

std::u16string_view View(const WideString &text) {
  return {text.data(), text.size()};
}

template <bool Late> void Ours_FindCharPos(benchmark::State &state) {
  const Case c = MakeCase(static_cast<size_t>(state.range(0)), Late);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vornelix::search::FindFrom(c.haystack, c.needle, 0));
  }
}

template <bool Late> void Std_FindCharPos(benchmark::State &state) {
  const Case c = MakeCase(static_cast<size_t>(state.range(0)), Late);
  if (View(c.haystack).find(View(c.needle)) != std::u16string_view::npos ||
      vornelix::search::FindFrom(c.haystack, c.needle, 0) != -1) {
    state.SkipWithError("the needle is found");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(View(c.haystack).find(View(c.needle)));
  }
}

template <bool Late> void Ours_rFindCharPos(benchmark::State &state) {
  const Case c = MakeCase(static_cast<size_t>(state.range(0)), Late);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vornelix::search::FindLastFrom(c.haystack, c.needle, 0));
  }
}

template <bool Late> void Std_rFindCharPos(benchmark::State &state) {
  const Case c = MakeCase(static_cast<size_t>(state.range(0)), Late);
  if (View(c.haystack).rfind(View(c.needle)) != std::u16string_view::npos ||
      vornelix::search::FindLastFrom(c.haystack, c.needle, 0) != -1) {
    state.SkipWithError("the needle is found");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(View(c.haystack).rfind(View(c.needle)));
  }
}

void NeedleLengths(benchmark::internal::Benchmark *b) {
  b->Arg(16)->Arg(256)->Arg(4096);
}

BENCHMARK_TEMPLATE(Ours_FindCharPos, false)
    ->Name("Ours_FindCharPos/naive")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Std_FindCharPos, false)
    ->Name("Std_FindCharPos/naive")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Ours_FindCharPos, true)
    ->Name("Ours_FindCharPos/late")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Std_FindCharPos, true)
    ->Name("Std_FindCharPos/late")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Ours_rFindCharPos, false)
    ->Name("Ours_rFindCharPos/naive")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Std_rFindCharPos, false)
    ->Name("Std_rFindCharPos/naive")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Ours_rFindCharPos, true)
    ->Name("Ours_rFindCharPos/late")
    ->Apply(NeedleLengths);
BENCHMARK_TEMPLATE(Std_rFindCharPos, true)
    ->Name("Std_rFindCharPos/late")
    ->Apply(NeedleLengths);

} // namespace
