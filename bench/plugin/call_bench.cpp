// Every export's cost per call through the host frame, beside the frame
// alone (the same pops and the one push, no work) on the same stack.
//
// An iteration is a whole call as the installer makes it: the arguments are
// pushed onto an InstallerStack, the function is called, the result is
// popped. Both sides pay that harness; the difference is the export's work.
// The cases (bench/support/call_cases.h): "short" arguments at string size
// 1024, "long" ones near the limit at string size 8192.
#include <benchmark/benchmark.h>

#include <vector>

#include "plugin/host_calls.h"

namespace {

using vornelix::WideString;
using vornelix::bench::CallCase;
using vornelix::plugin::ExportFunction;
using vornelix::plugin::InstallerStack;

void RunCall(benchmark::State &state, const CallCase &c,
             ExportFunction function) {
  const std::vector<WideString> arguments =
      vornelix::bench::ToWide(c.arguments);
  vornelix::bench::SetFramePops(c);
  InstallerStack stack(c.string_size);
  for (auto _ : state) {
    vornelix::bench::PushArguments(stack, arguments);
    stack.Call(function);
    WideString result = stack.Pop();
    benchmark::DoNotOptimize(result.data());
  }
  if (stack.Depth() != 0) {
    state.SkipWithError("the call left the stack unbalanced");
  }
}

} // namespace

int main(int argc, char **argv) {
  static const std::vector<CallCase> cases =
      vornelix::bench::CallCases(&vornelix::bench::CallOnHost);
  for (const CallCase &c : cases) {
    ExportFunction function =
        vornelix::plugin::FindExport(c.export_name.c_str());
    benchmark::RegisterBenchmark(("Ours_" + c.Name()).c_str(),
                                 [&c, function](benchmark::State &state) {
                                   RunCall(state, c, function);
                                 });
    benchmark::RegisterBenchmark(
        ("Frame_" + c.Name()).c_str(), [&c](benchmark::State &state) {
          RunCall(state, c, &vornelix::bench::FrameAlone);
        });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
