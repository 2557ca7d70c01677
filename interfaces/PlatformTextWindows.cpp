/*
 * Implements the platform text calls on Windows: the comparison goes to the C runtime's _wcsnicmp,
 * and the conversion asks WideCharToMultiByte once for the byte count and once to fill a string
 * that size.
 */
#include "PlatformText.h"

#include <wchar.h>

#include "WindowsInclude.h"

namespace Tallyrook::Platform {

bool EqualIgnoringCaseAZ(const FChar* a, const FChar* b, std::size_t count) noexcept {
  return count == 0 || _wcsnicmp(a, b, count) == 0;
}

std::string ToUtf8(const FChar* text, std::size_t count) {
  if (count == 0) return {};
  const int units = static_cast<int>(count);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace Tallyrook::Platform
