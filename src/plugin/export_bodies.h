// What each export does between its frame's pops and its one push, for any
// frame that offers these members (a template parameter, no virtuals):
//
//   bool ok() const;                    the work buffer was had
//   ByteString PopGbk();                the next string, as code page 936
//                                       bytes
//   NativeString PopNative();           the same in the frame's own units
//   int32_t PopNumber();                the next number (0 when missing)
//   void PushGbk(ByteString &&);        the result, from code page 936 bytes,
//                                       which it releases before the push
//   void PushNative(const NativeString &);
//   void PushNumber(int32_t);           the result as decimal text
//   bool lost_argument() const;         an argument could not be read: lost
//                                       to memory, a text that has no code
//                                       page 936 form, or (ANSI) bytes that
//                                       are not text of the code page
//   void KeepSecret();                  what is popped from here on is a
//                                       secret: clear its buffers after use
//   using NativeString = ...;           WideString or ByteString
//
// Every body is made from its row (plugin/export_list.h): it pops what the
// row lists, in order, as the row's units, and pushes the row's work's
// result. With an argument lost (to memory, a text that has no code page
// 936 form, or ANSI bytes that are not text) a row of several arguments
// pushes its failure result, "" or -1, rather than work on a missing one,
// which for a key would pass the text through unencrypted; a row of one
// text needs no check, since a lost text pops as "" and the work of "" is
// "". The frame's own rules stand beside this: no work buffer raises the
// error flag, and a result whose node cannot be had is dropped. A body is
// called only when ok() holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/basic_string.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/frame.h"
#include "search/byte_search.h"
#include "search/search.h"

namespace vornelix::plugin {

// Each row's work, named for the bodies: a struct, so that a row may name
// an overload set or a template (the searches, one for each kind of
// frame string) and the frame's strings pick from it.
namespace work_of {
#define VORNELIX_WORK_ROW(name, units, work, pops, pushes, command)            \
  struct name {                                                                \
    static constexpr const ExportFacts &kFacts = *FindExportFacts(#name);      \
    template <typename... Args>                                                \
    [[gnu::always_inline]] static auto Run(const Args &...args) {              \
      return work(args...);                                                    \
    }                                                                          \
  };
VORNELIX_EXPORT_LIST(VORNELIX_WORK_ROW)
#undef VORNELIX_WORK_ROW
} // namespace work_of

// The I-th argument of the row, popped as its units and kind ask.
template <typename Frame, typename Work, size_t I>
[[gnu::always_inline]] inline auto PopArgument(Frame &frame) {
  constexpr ExportFacts facts = Work::kFacts;
  if constexpr (facts.pops[I].kind == ValueKind::kNumber) {
    return frame.PopNumber();
  } else if constexpr (facts.units == Units::kGbkBytes) {
    return frame.PopGbk();
  } else {
    return frame.PopNative();
  }
}

// What a body pushes when an argument was lost: "" for a text, -1 for an
// index.
template <typename Value, ValueKind kPushes>
[[gnu::always_inline]] inline Value FailureResult() {
  if constexpr (kPushes == ValueKind::kNumber) {
    return Value{search::kNotFound};
  } else {
    return Value();
  }
}

// The row's result from its arguments, popped in order. They are released
// when this returns, so that none is held while the result, the largest
// buffer of the call, is widened and pushed.
template <typename Frame, typename Work>
[[gnu::always_inline]] inline auto WorkResult(Frame &frame) {
  constexpr ExportFacts facts = Work::kFacts;
  static_assert(facts.pop_count >= 1 && facts.pop_count <= 3,
                "a body pops one to three arguments");
  // Declarations, not the arguments of one call: pops happen in order.
  const auto first = PopArgument<Frame, Work, 0>(frame);
  if constexpr (facts.pop_count == 1) {
    // A lost text pops as "", whose work is "" too: no check to carry.
    static_assert(facts.pushes == ValueKind::kString,
                  "a row of one argument pushes a text");
    return Work::Run(first);
  } else if constexpr (facts.pop_count == 2) {
    const auto second = PopArgument<Frame, Work, 1>(frame);
    using Value = decltype(Work::Run(first, second));
    return frame.lost_argument() ? FailureResult<Value, facts.pushes>()
                                 : Work::Run(first, second);
  } else {
    const auto second = PopArgument<Frame, Work, 1>(frame);
    const auto third = PopArgument<Frame, Work, 2>(frame);
    using Value = decltype(Work::Run(first, second, third));
    return frame.lost_argument() ? FailureResult<Value, facts.pushes>()
                                 : Work::Run(first, second, third);
  }
}

// The body of the row whose work is Work: its pops, its work, its one
// push. A row with a key keeps secrets from its first pop on, since the
// text popped before the key is a plaintext or the cipher text of one.
// Goes whole into its one export: left out of line, the copies cost
// the DLL a call and an unwind entry each.
template <typename Frame, typename Work>
[[gnu::always_inline]] inline void Body(Frame &frame) {
  constexpr ExportFacts facts = Work::kFacts;
  if constexpr (facts.Count(ValueKind::kKey) > 0) {
    frame.KeepSecret();
  }
  if constexpr (facts.pushes == ValueKind::kNumber) {
    frame.PushNumber(WorkResult<Frame, Work>(frame));
  } else if constexpr (facts.units == Units::kFrameUnits) {
    frame.PushNative(WorkResult<Frame, Work>(frame));
  } else {
    frame.PushGbk(WorkResult<Frame, Work>(frame));
  }
}

// Every body for one frame type, in the order of kExportTable.
template <typename Frame> struct ExportBody {
  const char *name;
  void (*run)(Frame &);
};

#define VORNELIX_BODY_ROW(name, ...) {#name, &Body<Frame, work_of::name>},
template <typename Frame>
inline constexpr ExportBody<Frame> kExportBodies[kExportCount] = {
    VORNELIX_EXPORT_LIST(VORNELIX_BODY_ROW)};
#undef VORNELIX_BODY_ROW

// One export's call on a frame of type Frame: the body runs only when the
// frame got its work buffer; otherwise the frame has raised the error flag
// and the stack is left as it came.
template <typename Frame, void (*Run)(Frame &), typename Node>
[[gnu::always_inline]] inline void
RunExport(int32_t string_size, Node **stack_top, ExtraParameters *extra) {
  Frame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Run(frame);
  }
}

} // namespace vornelix::plugin
