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
// With an argument lost, each export pushes its failure result: "" from
// the five text exports and substr, -1 from the two finds. A lost argument
// would otherwise be read as a missing one, and a missing key passes the
// text through unencrypted. (The other text exports need no check of their
// own: "" in gives "" out, and their work gives "" when it runs out.)
// The frame's own rules stand beside this: no work buffer raises the error
// flag, and a result whose node cannot be had is dropped.
//
// The searches work on the frame's own strings, so that a frame of byte
// strings searches its bytes; everything else works on code page 936
// bytes, which each text crosses into once and out of once.
// Each body pops in the order kExportTable gives (tests/plugin holds them
// to it) and pushes exactly once; it is called only when ok() holds.
#pragma once

#include <cstdint>

#include "common/basic_string.h"
#include "plugin/export_table.h"
#include "plugin/export_work.h"
#include "plugin/frame.h"
#include "search/byte_search.h"
#include "search/search.h"

namespace vornelix::plugin {

// Each body goes whole into its one export: left out of line, the eight
// copies cost the DLL a call and an unwind entry each (512 bytes in all).

// The bytes a text export pushes, from its arguments, which are released
// when this returns: no argument is held while the result is widened and
// pushed, the largest buffers of the call.
template <typename Frame, ByteString (*Work)(const ByteString &)>
[[gnu::always_inline]] inline ByteString WorkOnText(Frame &frame) {
  const ByteString text = frame.PopGbk();
  return Work(text);
}

// The two AES exports: a text, then a key, both secrets.
template <typename Frame,
          ByteString (*Work)(const ByteString &, const ByteString &)>
[[gnu::always_inline]] inline ByteString WorkWithKey(Frame &frame) {
  frame.KeepSecret();
  const ByteString text = frame.PopGbk();
  const ByteString key = frame.PopGbk();
  return frame.lost_argument() ? ByteString() : Work(text, key);
}

template <typename Frame>
[[gnu::always_inline]] inline void RunGbkToUtf8(Frame &frame) {
  frame.PushGbk(WorkOnText<Frame, &GbkToUtf8Work>(frame));
}

template <typename Frame>
[[gnu::always_inline]] inline void RunUtf8ToGbk(Frame &frame) {
  frame.PushGbk(WorkOnText<Frame, &Utf8ToGbkWork>(frame));
}

template <typename Frame>
[[gnu::always_inline]] inline void RunUrlEncode(Frame &frame) {
  frame.PushGbk(WorkOnText<Frame, &UrlEncodeWork>(frame));
}

// UrlEncodeUtf8 reads the frame's own string, not its code page 936 form,
// so that a character outside code page 936 counts too. Its result is
// ASCII, which crosses back into any code page as itself.
template <typename Frame>
[[gnu::always_inline]] inline ByteString EncodeUtf8(Frame &frame) {
  const typename Frame::NativeString text = frame.PopNative();
  return frame.lost_argument() ? ByteString() : UrlEncodeUtf8Work(text);
}

template <typename Frame>
[[gnu::always_inline]] inline void RunUrlEncodeUtf8(Frame &frame) {
  frame.PushGbk(EncodeUtf8(frame));
}

template <typename Frame>
[[gnu::always_inline]] inline void RunAesEcb128Encrypt(Frame &frame) {
  frame.PushGbk(WorkWithKey<Frame, &EncryptWork>(frame));
}

template <typename Frame>
[[gnu::always_inline]] inline void RunAesEcb128Decrypt(Frame &frame) {
  frame.PushGbk(WorkWithKey<Frame, &DecryptWork>(frame));
}

// The two finds, on the frame's own strings.
template <typename Frame>
using Search = int32_t (*)(const typename Frame::NativeString &,
                           const typename Frame::NativeString &, int32_t);

template <typename Frame, Search<Frame> Find>
[[gnu::always_inline]] inline void RunFind(Frame &frame) {
  const typename Frame::NativeString haystack = frame.PopNative();
  const typename Frame::NativeString needle = frame.PopNative();
  const int32_t start = frame.PopNumber();
  frame.PushNumber(frame.lost_argument() ? search::kNotFound
                                         : Find(haystack, needle, start));
}

template <typename Frame>
[[gnu::always_inline]] inline void RunFindCharPos(Frame &frame) {
  RunFind<Frame, &search::FindFrom>(frame);
}

template <typename Frame>
[[gnu::always_inline]] inline void RunRFindCharPos(Frame &frame) {
  RunFind<Frame, &search::FindLastFrom>(frame);
}

template <typename Frame>
[[gnu::always_inline]] inline void RunSubstr(Frame &frame) {
  const typename Frame::NativeString text = frame.PopNative();
  const int32_t start = frame.PopNumber();
  const int32_t length = frame.PopNumber();
  frame.PushNative(frame.lost_argument()
                       ? typename Frame::NativeString()
                       : search::Substring(text, start, length));
}

// Every body for one frame type, in the order of kExportTable.
template <typename Frame> struct ExportBody {
  const char *name;
  void (*run)(Frame &);
};

// A template's name cannot be parenthesised.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define VORNELIX_BODY_ROW(name, body, pops, pushes) {#name, &body<Frame>},
template <typename Frame>
inline constexpr ExportBody<Frame> kExportBodies[kExportCount] = {
    VORNELIX_EXPORT_LIST(VORNELIX_BODY_ROW)};
#undef VORNELIX_BODY_ROW

// One export's call on a frame of type Frame: the body runs only when the
// frame got its work buffer; otherwise the frame has raised the error flag
// and the stack is left as it came.
template <typename Frame, void (*Body)(Frame &), typename Node>
[[gnu::always_inline]] inline void
RunExport(int32_t string_size, Node **stack_top, ExtraParameters *extra) {
  Frame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Body(frame);
  }
}

} // namespace vornelix::plugin
