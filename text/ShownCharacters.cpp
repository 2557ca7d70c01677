/*
 * Checks the text character by character: bytes below 0x80 count as one, others must start a
 * well-formed Utf8Sequence, and each must show as it is.
 */
#include "ShownCharacters.h"

#include "Utf8.h"

namespace Tallyrook {

bool IsShowable(std::string_view text) noexcept {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    const std::size_t length = *at < 0x80 ? 1 : Utf8Sequence(at, end);
    if (length == 0 || !ShowsAsItIs(Utf8Decode(at, length))) return false;
    at += length;
  }
  return true;
}

}  // namespace Tallyrook
