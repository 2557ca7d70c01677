// The game's text unit: UTF-16, as wchar_t on Windows and char16_t elsewhere, and its literals.
#pragma once

#ifdef _WIN32
using FChar = wchar_t;
#define FTEXT(text) L##text
#else
using FChar = char16_t;
#define FTEXT(text) u##text
#endif

static_assert(sizeof(FChar) == 2, "the game's text is UTF-16");
