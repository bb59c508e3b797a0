#include "plugin/exports.h"

#include "plugin/export_bodies.h"

using vornelix::plugin::CallFrame;

namespace {

// A frame that could not get its work buffer has already raised the error
// flag, and the stack is left as it came.
template <void (*Body)(CallFrame &)>
void RunOnFrame(int32_t string_size, vornelix::plugin::StackNode **stack_top,
                vornelix::plugin::ExtraParameters *extra) {
  CallFrame frame(string_size, stack_top, extra);
  if (frame.ok()) {
    Body(frame);
  }
}

} // namespace

VORNELIX_EXPORT void VORNELIX_CDECL GbkToUtf8 VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunGbkToUtf8<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL Utf8ToGbk VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunUtf8ToGbk<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL UrlEncode VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunUrlEncode<CallFrame>>(string_size, stack_top,
                                                        extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Encrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunAesEcb128Encrypt<CallFrame>>(
      string_size, stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL AES_ECB_128_Decrypt
    VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunAesEcb128Decrypt<CallFrame>>(
      string_size, stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL FindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunFindCharPos<CallFrame>>(string_size,
                                                          stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL rFindCharPos VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunRFindCharPos<CallFrame>>(string_size,
                                                           stack_top, extra);
}

VORNELIX_EXPORT void VORNELIX_CDECL substr VORNELIX_EXPORT_SIGNATURE {
  RunOnFrame<vornelix::plugin::RunSubstr<CallFrame>>(string_size, stack_top,
                                                     extra);
}
