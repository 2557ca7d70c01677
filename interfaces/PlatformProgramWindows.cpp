/*
 * Reads the program's arguments and folder and sets its output mode on Windows. ProgramArguments
 * ignores argv, which the CRT gives in the system code page, splits the wide command line with
 * CommandLineWords and converts each word after the program's name to UTF-8. ProgramFolder asks
 * for the program's file name in a growing buffer.
 */
#include "PlatformProgram.h"

#include <stdexcept>

#include "PlatformText.h"
#include "WindowsInclude.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace Tallyrook::Platform {

std::vector<std::wstring> CommandLineWords(const wchar_t* line) {
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  // words[0] is the program's name, read by its own rule: quotes only delimit it, and backslashes
  // are plain.
  std::vector<std::wstring> words(1);
  const wchar_t* at = line;
  if (*at == L'"') {
    for (++at; *at != 0 && *at != L'"'; ++at) words[0] += *at;
    if (*at == L'"') ++at;
  } else {
    for (; *at != 0 && !blank(*at); ++at) words[0] += *at;
  }
  while (blank(*at)) ++at;
  // Trailing blanks add no empty word.
  if (*at != 0) words.emplace_back();
  std::size_t quotes = 0;       // odd within quotes
  std::size_t backslashes = 0;  // just before `at`
  while (*at != 0) {
    std::wstring& word = words.back();
    if (blank(*at) && quotes == 0) {
      while (blank(*at)) ++at;
      if (*at != 0) words.emplace_back();
      backslashes = 0;
    } else if (*at == L'\\') {
      word += *at++;
      ++backslashes;
    } else if (*at == L'"') {
      // An even run of backslashes before a quote halves and the quote opens or closes; an odd
      // one halves and the quote is a character.
      word.resize(word.size() - backslashes / 2 - backslashes % 2);
      if (backslashes % 2 == 0) {
        ++quotes;
      } else {
        word += L'"';
      }
      ++at;
      backslashes = 0;
      // Inside quotes a doubled quote reaches 3, giving a literal quote and ending the quoted
      // stretch, so "a""b" reads a"b.
      for (; *at == L'"'; ++at) {
        if (++quotes == 3) {
          word += L'"';
          quotes = 0;
        }
      }
      // A count of 2 means a stretch opened and closed, which is outside quotes again.
      if (quotes == 2) quotes = 0;
    } else {
      word += *at++;
      backslashes = 0;
    }
  }
  return words;
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv: in the code page*/) {
  const std::vector<std::wstring> words = CommandLineWords(GetCommandLineW());
  std::vector<std::string> arguments;
  // words[0], the program's name, is skipped, as argv + 1 is on other systems.
  for (std::size_t i = 1; i < words.size(); ++i) {
    arguments.push_back(ToUtf8(words[i].data(), words[i].size()));
  }
  return arguments;
}

std::filesystem::path ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(file.size());
    // A length equal to the size means the name was cut short, so the buffer doubles, 260, 520,
    // 1040, and it asks again.
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), size);
    if (length == 0) throw std::runtime_error("cannot find the program's own file");
    if (length < size) return std::filesystem::path(file.substr(0, length)).parent_path();
    file.resize(file.size() * 2);
  }
}

void WriteBytesAsUtf8() {
  // Binary mode stops the CRT writing CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace Tallyrook::Platform
