// Clearing the tool's own buffers that held the key or the plaintext before
// they are released (common/wipe.h: a clear the optimiser keeps). The
// guards clear on every way out of a scope, a thrown Failure included.
#pragma once

#include <string>

#include "common/basic_string.h"
#include "common/wipe.h"

namespace vornelix::cli {

// Clears a string's whole storage, not only its current length, and leaves
// it empty (its storage kept).
inline void WipeString(std::string *text) {
  text->resize(text->capacity());
  Wipe(&(*text)[0], text->size());
  text->clear();
}

template <typename Unit> void WipeString(BasicString<Unit> *text) {
  Wipe(text->mutable_data(), text->size() * sizeof(Unit));
}

// Clears `*text` when the scope ends, however it ends.
template <typename Text> class WipeOnExit {
public:
  explicit WipeOnExit(Text *text) : text_(text) {}
  ~WipeOnExit() { WipeString(text_); }
  WipeOnExit(const WipeOnExit &) = delete;
  WipeOnExit &operator=(const WipeOnExit &) = delete;

private:
  Text *text_;
};

} // namespace vornelix::cli
