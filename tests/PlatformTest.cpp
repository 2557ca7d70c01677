/*
 * Tests the platform helpers for text, Windows command lines, folder paths and loaded modules
 * against fixed tables of inputs and expected results. Each test loops over its cases with EXPECT
 * rather than ASSERT, so every failing case is reported and not only the first. Text is built from
 * FChar units, so the same tables run whatever width FChar has on each platform. On Windows the
 * command-line test uses CommandLineToArgvW itself to produce the expected words.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlatformFiles.h"
#include "PlatformModules.h"
#include "PlatformProgram.h"
#include "PlatformText.h"

#ifdef _WIN32
#include <cwchar>
#include <vector>

#include "WindowsInclude.h"

#include <shellapi.h>
#endif

namespace {

using Text = std::basic_string<FChar>;

// ToUtf8 takes a pointer and a unit count rather than a terminated string, so a zero unit inside
// the text must pass through to the output, as the last case checks.
TEST(PlatformToUtf8Test, GivesTheBytesWindowsGives) {
  struct Case {
    Text text;
    std::string utf8;
  };
  const Case cases[] = {
      {FTEXT(""), ""},
      {FTEXT("/say hi"), "/say hi"},
      {FTEXT("\u00E9\u4E2D"), "\xC3\xA9\xE4\xB8\xAD"},
      {Text{FChar(0xD83D), FChar(0xDE00)}, "\xF0\x9F\x98\x80"},
      {Text{FChar('a'), FChar(0xD800), FChar('b')},
       "a\xEF\xBF\xBD"
       "b"},                                                             // lone high
      {Text{FChar(0xDC00)}, "\xEF\xBF\xBD"},                             // lone low
      {Text{FChar(0xDE00), FChar(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // swapped pair
      // The edges of both surrogate ranges, alone and paired.
      {Text{FChar(0xD800)}, "\xEF\xBF\xBD"},
      {Text{FChar(0xDBFF)}, "\xEF\xBF\xBD"},
      {Text{FChar(0xDFFF)}, "\xEF\xBF\xBD"},
      {Text{FChar(0xD800), FChar(0xDC00)}, "\xF0\x90\x80\x80"},
      {Text{FChar(0xDBFF), FChar(0xDFFF)}, "\xF4\x8F\xBF\xBF"},
      {Text{FChar(0xD83C), FChar(0xDFFF)}, "\xF0\x9F\x8F\xBF"},  // a skin-tone modifier
      {Text{FChar(0xD7FF), FChar(0xE000)}, "\xED\x9F\xBF\xEE\x80\x80"},
      {Text{FChar('a'), FChar(0), FChar('b')}, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tallyrook::Platform::ToUtf8(c.text.data(), c.text.size()), c.utf8);
  }
}

// The NUL case expects equality although 'x' and 'y' differ: comparison stops at the first zero
// unit, as wcsnicmp does, even when count reaches past it.
TEST(PlatformCompareTest, MeansWcsnicmpInTheCLocale) {
  struct Case {
    Text a;
    Text b;
    std::size_t count;
    bool equal;
  };
  const Case cases[] = {
      {FTEXT("ABCxyz"), FTEXT("abcXYZ"), 6, true},
      {FTEXT("abc"), FTEXT("abd"), 2, true},  // only `count` units take part
      {FTEXT("abc"), FTEXT("abd"), 3, false},
      {Text{FChar('a'), FChar(0), FChar('x')}, Text{FChar('A'), FChar(0), FChar('y')}, 3, true},
      {FTEXT("\u00C0"), FTEXT("\u00E0"), 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tallyrook::Platform::EqualIgnoringCaseAZ(c.a.data(), c.b.data(), c.count), c.equal);
  }
}

#ifdef _WIN32
// The admin's program reads its command line as Windows' own CommandLineToArgvW does, without
// importing the shell's module for it.
TEST(PlatformCommandLineTest, WordsAreThoseOfCommandLineToArgvW) {
  const wchar_t* const lines[] = {
      L"tallyrook.exe audit folder",
      L"\"C:\\Ark Server\\tallyrook.exe\" check  \"C:\\a b\\config.json\"\t",
      L"t explain config.json console \"EnableCheats pw|fly\" --groups \"\"",
      L"t a\\\\\"b c\" d\\\"e \\\\\\\"f g\\h\\",
      L"t \"\"\"a\"\"\" \"b\"\"c\" \"\"\"\"\" d\"",
      L"t \"unclosed \\\"quote",
      L"\"unclosed program",
      L"t \u00e9t\u00e9 \U0001F44D",
  };
  for (const wchar_t* line : lines) {
    int count = 0;
    // The shell returns its array as one LocalFree-owned block, so its words are copied into
    // wstrings before it is freed and compared only afterwards.
    LPWSTR* expected = CommandLineToArgvW(line, &count);
    ASSERT_NE(expected, nullptr);
    std::vector<std::wstring> words(expected, expected + count);
    LocalFree(expected);
    // The streamed UTF-8 copy of the line names the failing case, since wide text is not readable
    // in the message.
    EXPECT_EQ(Tallyrook::Platform::CommandLineWords(line), words)
        << Tallyrook::Platform::ToUtf8(line, wcslen(line));
  }
}
#endif

// A folder's path the file system cannot take is refused before anything is made of it.
TEST(PlatformPathTest, RefusesWhatTheFileSystemRefuses) {
#ifdef _WIN32
  // kWindows is the expected result for characters only Windows' file system refuses; the embedded
  // NUL is refused on every platform.
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  struct Case {
    std::string path;
    bool refused;
  };
  const Case cases[] = {
      {"audit", false},
      {"C:\\Ark Server Zo\xC3\xAB\\audit", false},
      {"\\\\?\\D:\\audit", false},
      {"../logs/audit", false},
      {std::string("aud\0it", 6), true},
      {"aud|it", kWindows},
      {"audit:log", kWindows},
      {"audit\x01", kWindows},
  };
  for (const Case& c : cases) {
    // Only whether PathTextProblem returns null is checked; null means the path is accepted.
    EXPECT_EQ(Tallyrook::Platform::PathTextProblem(c.path) != nullptr, c.refused) << c.path;
  }
}

TEST(PlatformSiblingTest, AMissingModuleOrFunctionThrows) {
  // A module name that is not loaded throws rather than returning null.
  EXPECT_THROW(Tallyrook::Platform::HoldLoadedModule("NoSuchSibling"), std::runtime_error);
  // The host is loaded in every test process, and exports nothing of this name.
  void* host = Tallyrook::Platform::HoldLoadedModule("version");
  // A loaded module that lacks the export throws too, so both failures reach callers as the same
  // exception type.
  EXPECT_THROW(Tallyrook::Platform::FindModuleFunction(host, "version", "NoSuchFunction"),
               std::runtime_error);
}

}  // namespace
