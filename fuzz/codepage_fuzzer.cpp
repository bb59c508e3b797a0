// GbkToWide and WideToGbk on arbitrary bytes and UTF-16 units.
//
// Input: one byte that picks the direction, then the bytes, or the units
// two bytes each.
//
// Invariants, for the input read up to its first NUL:
// - Bytes: the result holds no NUL and at most one unit per byte. It is
//   all or nothing: cut into codes (a byte below 0x81 or 0xFF alone, a lead
//   byte 0x81-0xFE with the byte after it), the result is the codes'
//   results one after another, and empty as soon as one code gives nothing;
//   a lead byte at the end or before a byte that cannot be a second byte
//   (below 0x40, 0x7F, 0xFF) empties it. A non-empty result converts back
//   to exactly the bytes.
// - Units: the same all-or-nothing composition from the single units; any
//   surrogate empties the result; at most two bytes per unit, no NUL. A
//   non-empty result converts back to as many units, which convert to the
//   same bytes again (best-fit substitutes are not undone); the exception
//   is U+F8F5, which the system writes as FF and refuses to read back.
// - A refusal names the first code or unit of that composition that gives
//   nothing, by its offset, and why: a lead byte at the end (truncated), a
//   lead byte before a byte that cannot be a second one (invalid trail), a
//   code without a unit (undefined); a unit without a code.
// - The run-time locale is "C" before and after: the conversions leave it
//   alone.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/basic_string.h"
#include "encoding/codepage.h"
#include "fuzz_input.h"

namespace {

using vornelix::ByteString;
using vornelix::Error;
using vornelix::WideString;
using vornelix::encoding::GbkToWide;
using vornelix::encoding::WideToGbk;
using vornelix::fuzz::Hex;
using vornelix::fuzz::Units;

bool IsLead(uint8_t byte) {
  return byte >= 0x81 && byte <= 0xFE;
}
bool IsTrail(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

void CheckLocale() {
  const char *name = std::setlocale(LC_ALL, nullptr);
  VX_FUZZ_CHECK(name != nullptr && std::strcmp(name, "C") == 0,
                "the run-time locale is %s", name != nullptr ? name : "(null)");
}

void CheckBytes(const ByteString &input) {
  const ByteString bytes = ByteString::FromBounded(input.data(), input.size());
  const vornelix::Result<WideString> result = GbkToWide(input);
  const WideString &text = result.value;
  CheckLocale();
  VX_FUZZ_CHECK(text.size() <= bytes.size(), "bytes %s: %zu units",
                Hex(bytes).c_str(), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    VX_FUZZ_CHECK(text[i] != 0, "bytes %s: NUL in the result",
                  Hex(bytes).c_str());
  }

  WideString joined;
  bool valid = true;
  size_t stop = 0;
  Error why = Error::kNone;
  for (size_t i = 0; i < bytes.size() && valid;) {
    const size_t length = IsLead(bytes[i]) ? 2 : 1;
    stop = i;
    if (length == 2 && (i + 1 >= bytes.size() || !IsTrail(bytes[i + 1]))) {
      valid = false;
      why =
          i + 1 >= bytes.size() ? Error::kTruncatedCode : Error::kInvalidTrail;
      break;
    }
    const WideString unit =
        GbkToWide(ByteString(bytes.data() + i, length)).value;
    VX_FUZZ_CHECK(unit.size() <= 1, "code %s: %zu units",
                  Hex(bytes.data() + i, length).c_str(), unit.size());
    valid = !unit.empty();
    why = valid ? Error::kNone : Error::kUndefinedCode;
    joined.Append(unit.data(), unit.size());
    i += length;
  }
  if (!valid) {
    joined.Clear();
  }
  VX_FUZZ_CHECK(result.error == why && (valid || result.position == stop),
                "bytes %s: error %d at %zu, code by code %d at %zu",
                Hex(bytes).c_str(), static_cast<int>(result.error),
                result.position, static_cast<int>(why), stop);
  VX_FUZZ_CHECK(text == joined, "bytes %s: %s, code by code %s",
                Hex(bytes).c_str(), Units(text).c_str(), Units(joined).c_str());
  if (!text.empty()) {
    const ByteString back = WideToGbk(text).value;
    VX_FUZZ_CHECK(back == bytes, "bytes %s: %s converts back to %s",
                  Hex(bytes).c_str(), Units(text).c_str(), Hex(back).c_str());
  }
}

void CheckUnits(const WideString &input) {
  const WideString text = WideString::FromBounded(input.data(), input.size());
  const vornelix::Result<ByteString> result = WideToGbk(input);
  const ByteString &bytes = result.value;
  CheckLocale();
  VX_FUZZ_CHECK(bytes.size() <= 2 * text.size(), "units %s: %zu bytes",
                Units(text).c_str(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    VX_FUZZ_CHECK(bytes[i] != 0, "units %s: NUL in the result",
                  Units(text).c_str());
  }

  ByteString joined;
  bool valid = true;
  size_t stop = 0;
  for (size_t i = 0; i < text.size() && valid; ++i) {
    const bool surrogate = text[i] >= 0xD800 && text[i] <= 0xDFFF;
    const ByteString code = WideToGbk(WideString(text.data() + i, 1)).value;
    stop = i;
    VX_FUZZ_CHECK(code.size() <= 2 && !(surrogate && !code.empty()),
                  "unit %04x: bytes %s", static_cast<unsigned>(text[i]),
                  Hex(code).c_str());
    valid = !code.empty();
    joined.Append(code.data(), code.size());
  }
  if (!valid) {
    joined.Clear();
  }
  VX_FUZZ_CHECK(bytes == joined, "units %s: %s, unit by unit %s",
                Units(text).c_str(), Hex(bytes).c_str(), Hex(joined).c_str());
  VX_FUZZ_CHECK(
      valid ? result.ok()
            : result.error == Error::kNoGbkForm && result.position == stop,
      "units %s: error %d at %zu, unit by unit at %zu", Units(text).c_str(),
      static_cast<int>(result.error), result.position, stop);
  if (!bytes.empty()) {
    // The one unit that converts one way only: the system writes U+F8F5 as
    // the byte FF (no lead byte, no trail byte) but refuses to read FF.
    bool has_ff = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      has_ff = has_ff || bytes[i] == 0xFF;
    }
    const WideString back = GbkToWide(bytes).value;
    VX_FUZZ_CHECK(has_ff ? back.empty()
                         : back.size() == text.size() &&
                               WideToGbk(back).value == bytes,
                  "units %s: bytes %s convert back to %s", Units(text).c_str(),
                  Hex(bytes).c_str(), Units(back).c_str());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vornelix::fuzz::FuzzInput input(data, size);
  if (input.Byte() % 2 == 0) {
    CheckBytes(input.Rest());
  } else {
    CheckUnits(input.Units(input.remaining() / 2));
  }
  return 0;
}
