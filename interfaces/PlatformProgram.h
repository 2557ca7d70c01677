// One of the few calls whose meaning is fixed but whose implementation differs between Windows and
// the other systems the project builds on: what a program is given and where it writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Tallyrook::Platform {

// A program's arguments after its name, in UTF-8 whatever the system's code page: on Windows
// read from the wide command line, elsewhere argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

#ifdef _WIN32
// The words of a Windows command line as Windows programs read them (CommandLineToArgvW's rules,
// which would pull shell32.dll into the program): the program's name first, read up to white
// space or between quotes; then words split at spaces and tabs outside double quotes, a
// backslash escaping only before a quote, and two quotes after a quoted stretch standing for one.
std::vector<std::wstring> CommandLineWords(const wchar_t* line);
#endif

// The folder that holds the running program's file.
std::filesystem::path ProgramFolder();

// Standard output and error pass bytes through unchanged (on Windows no CR before each LF), and
// a console shows them as UTF-8.
void WriteBytesAsUtf8();

}  // namespace Tallyrook::Platform
