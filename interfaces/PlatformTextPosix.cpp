#include "PlatformText.h"

#include "CaseFolding.h"
#include "Utf8.h"

namespace Tallyrook::Platform {

bool EqualIgnoringCaseAZ(const FChar* a, const FChar* b, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t left = FoldAZ(a[i]);
    if (left != FoldAZ(b[i])) return false;
    if (left == 0) return true;
  }
  return true;
}

std::string ToUtf8(const FChar* text, std::size_t count) {
  constexpr std::size_t kBlock = 16;
  std::string out(3 * count, '\0');  // no unit takes more than three bytes; a pair takes four
  char* end = out.data();
  for (std::size_t i = 0; i < count;) {
    // ASCII, most of any command, goes a block at a time: tested and copied without branches.
    if (i + kBlock <= count) {
      unsigned bits = 0;
      for (std::size_t k = 0; k < kBlock; ++k) bits |= text[i + k];
      if (bits < 0x80) {
        for (std::size_t k = 0; k < kBlock; ++k) end[k] = static_cast<char>(text[i + k]);
        end += kBlock, i += kBlock;
        continue;
      }
    }
    const char16_t unit = text[i++];
    if (IsHighSurrogate(unit) && i < count && IsLowSurrogate(text[i])) {
      end = WriteUtf8(end, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i++] - 0xDC00));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      end = WriteUtf8(end, kReplacementCharacter);
    } else {
      end = WriteUtf8(end, unit);
    }
  }
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace Tallyrook::Platform
