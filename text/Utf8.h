// UTF-8 and UTF-16 as every part of the product reads and writes them: well-formed UTF-8 has no
// overlong form, no surrogate and nothing above U+10FFFF, as JSON takes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tallyrook {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The length of the well-formed UTF-8 sequence that starts at `at` (a byte of 0x80 or more); 0
// when it is none.
inline std::size_t Utf8Sequence(const unsigned char* at, const unsigned char* end) noexcept {
  const auto continues = [&](std::size_t i, unsigned char low, unsigned char high) {
    return at + i < end && at[i] >= low && at[i] <= high;
  };
  const unsigned char lead = at[0];
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The character of a well-formed sequence of `length` bytes.
inline char32_t Utf8Decode(const unsigned char* at, std::size_t length) noexcept {
  char32_t code = length == 1 ? at[0] : at[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (at[k] & 0x3F);
  return code;
}

// The character at `text[i]`, advancing `i` past it. An ill-formed sequence is one U+FFFD: its
// lead byte with the continuation bytes that follow it, as many as the lead asks for.
char32_t ReadUtf8Character(std::string_view text, std::size_t& i) noexcept;

// Where the first byte that is not part of well-formed UTF-8 stands; npos when every byte is.
std::size_t FirstNonUtf8Byte(std::string_view text) noexcept;

// Where a text may be cut at or before `at`: the start of the character there, or `at` itself when
// it is the text's end.
inline std::size_t Utf8CharacterStart(std::string_view text, std::size_t at) noexcept {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The UTF-16 units of a well-formed UTF-8 text.
constexpr std::size_t Utf16Length(std::string_view utf8) noexcept {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // a sequence's first byte
    if (byte >= 0xF0) ++units;           // four bytes make a surrogate pair
  }
  return units;
}

// Writes `code` as UTF-8 at `out` and returns the end of what it wrote, at most four bytes.
inline char* WriteUtf8(char* out, char32_t code) noexcept {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

inline void AppendUtf8(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(WriteUtf8(bytes, code) - bytes));
}

constexpr bool IsHighSurrogate(char32_t unit) noexcept {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) noexcept {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends `code` in UTF-16, a character above U+FFFF as a surrogate pair.
template <typename Unit>
void AppendUtf16(std::basic_string<Unit>& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<Unit>(code);
  } else {
    code -= 0x10000;
    out += static_cast<Unit>(0xD800 + (code >> 10));
    out += static_cast<Unit>(0xDC00 + (code & 0x3FF));
  }
}

}  // namespace Tallyrook
