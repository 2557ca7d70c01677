#include "JsonString.h"

#include <cstdint>
#include <cstring>

#include "JsonBytes.h"
#include "ShownCharacters.h"
#include "Utf8.h"

namespace Tallyrook {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The two-character escape JSON has for a control; 0 where it has none.
char ShortEscape(unsigned char control) noexcept {
  switch (control) {
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

}  // namespace

void AppendJsonString(std::string_view text, std::string& line, ControlEscapes controls) {
  line += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended, none of them escaped
  for (std::size_t i = 0; i < text.size();) {
    // Most of any text needs no escape: eight bytes are tested at once.
    std::uint64_t block;
    if (i + sizeof block <= text.size()) {
      std::memcpy(&block, text.data() + i, sizeof block);
      if (!NeedsEscape(block)) {
        i += sizeof block;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    line.append(text, plain, i - 1 - plain);
    plain = i;
    const char short_escape = controls == ControlEscapes::Short ? ShortEscape(byte) : 0;
    if (byte >= 0x20 || short_escape != 0) {
      line += '\\';
      line += byte >= 0x20 ? static_cast<char>(byte) : short_escape;
    } else {
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      line.append(escape, sizeof escape);
    }
  }
  line.append(text, plain, text.size() - plain);
  line += '"';
}

std::string ShownJson(std::string_view text) {
  std::string json;
  AppendJsonString(text, json, ControlEscapes::Short);
  if (IsShowable(json)) return json;
  std::string shown;
  const auto* at = reinterpret_cast<const unsigned char*>(json.data());
  const auto* end = at + json.size();
  while (at < end) {
    const std::size_t sequence = *at < 0x80 ? 1 : Utf8Sequence(at, end);
    // A byte that starts no character is shown as the replacement character, escaped.
    const std::size_t length = sequence == 0 ? 1 : sequence;
    const char32_t code = sequence == 0 ? kReplacementCharacter : Utf8Decode(at, length);
    if (ShowsAsItIs(code)) {
      shown.append(reinterpret_cast<const char*>(at), length);
    } else {
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(code >> shift) & 0xF];
    }
    at += length;
  }
  return shown;
}

}  // namespace Tallyrook
