/*
 * Reads UTF-8 one character at a time and finds where it stops being well-formed, both built on
 * the inline Utf8Sequence check; bytes below 0x80 skip that check, since it expects a lead of 0x80
 * or more.
 */
#include "Utf8.h"

namespace Tallyrook {

namespace {

// The bytes of a sequence that starts with `lead`, taken as one character even when ill-formed;
// 1 for a byte that starts none.
std::size_t LeadLength(unsigned char lead) noexcept {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

}  // namespace

char32_t ReadUtf8Character(std::string_view text, std::size_t& i) noexcept {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
  if (*at < 0x80) {
    ++i;
    return *at;
  }
  if (const std::size_t length = Utf8Sequence(at, end); length != 0) {
    i += length;
    return Utf8Decode(at, length);
  }
  // An ill-formed sequence takes the continuation bytes its lead asks for, so E0 80 41 reads E0
  // and 80 as one U+FFFD and leaves 41 for the next call.
  std::size_t length = 1;
  while (length < LeadLength(*at) && at + length < end && (at[length] & 0xC0) == 0x80) ++length;
  i += length;
  return kReplacementCharacter;
}

std::size_t FirstNonUtf8Byte(std::string_view text) noexcept {
  const auto* start = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = start + text.size();
  for (const auto* at = start; at < end;) {
    const std::size_t length = *at < 0x80 ? 1 : Utf8Sequence(at, end);
    if (length == 0) return static_cast<std::size_t>(at - start);
    at += length;
  }
  return std::string_view::npos;
}

}  // namespace Tallyrook
