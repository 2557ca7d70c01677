/*
 * Checks and escapes text so that what reaches a terminal or the game shows as it is. Both walks
 * step one UTF-8 sequence at a time: IsShowable rejects a malformed sequence or any character
 * ShowsAsItIs refuses, and ShownJson lets the JSON library quote the text, then rewrites only
 * where a byte of 0x7F or above appears.
 */
#include "ShownText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tallyrook {

bool ShowsAsItIs(char32_t code) noexcept {
  return code >= 0x20 && code != 0x7F && !ChangesLayout(code);
}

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

std::string ShownJson(const std::string& text) {
  std::string json = nlohmann::json(text).dump();
  if (std::none_of(json.begin(), json.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0x7F; })) {
    return json;  // JSON has escaped every C0 control already
  }
  std::string shown;
  const auto* at = reinterpret_cast<const unsigned char*>(json.data());
  const auto* end = at + json.size();
  while (at < end) {
    const std::size_t length = *at < 0x80 ? 1 : Utf8Sequence(at, end);
    const char32_t code = Utf8Decode(at, length);
    if (ShowsAsItIs(code)) {
      shown.append(reinterpret_cast<const char*>(at), length);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(code >> shift) & 0xF];
    }
    at += length;
  }
  return shown;
}

}  // namespace Tallyrook
