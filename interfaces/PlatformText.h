// One of the few calls whose meaning is fixed but whose implementation differs between Windows and
// the other systems the project builds on: the game's text as the C runtime and Windows
// compare and convert it.
#pragma once

#include <cstddef>
#include <string>

#include "GameChar.h"

namespace Tallyrook::Platform {

// Same as _wcsnicmp(a, b, count) == 0 in the C locale: only A-Z fold, and the comparison ends at
// the first position where both texts hold a NUL. Both texts must hold at least `count` units.
bool EqualIgnoringCaseAZ(const FChar* a, const FChar* b, std::size_t count) noexcept;

// Same as WideCharToMultiByte(CP_UTF8, 0, text, count, ...): every unit is converted, a NUL
// included, and a lone surrogate becomes U+FFFD.
std::string ToUtf8(const FChar* text, std::size_t count);

}  // namespace Tallyrook::Platform
