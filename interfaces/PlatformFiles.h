// One of the few calls whose meaning is fixed but whose implementation differs between Windows and
// the other systems the project builds on: files by any name and at any offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace Tallyrook::Platform {

// fopen(file, "a+b") for any file name: on Windows through the UTF-16 name.
std::FILE* OpenToAppend(const std::filesystem::path& file);
// fopen(file, "rb") of a regular file only. Anything else is never opened for reading, so that a
// FIFO or a device cannot hang or feed the reader: none, with errno EINVAL.
std::FILE* OpenRegularToRead(const std::filesystem::path& file);
// Reads `count` bytes at `offset` of a file opened to read, at any offset, a file of many
// gigabytes too; false, with errno, when they cannot all be read.
bool ReadAt(std::FILE* file, std::uint64_t offset, char* into, std::size_t count);
// Whether `path` names the very file that `file` has open: false once that name was given to
// another file (a log rotated, a file replaced) or removed.
bool IsFileAt(std::FILE* file, const std::filesystem::path& path);
// Moves a file opened to read to `offset`, at any offset, so that the next read starts there;
// false, with errno, when it cannot.
bool SeekTo(std::FILE* file, std::uint64_t offset);
// Why the file system cannot take a path made of `utf8` (a NUL, or a character the system
// refuses in a name); none when it can.
const char* PathTextProblem(std::string_view utf8) noexcept;

}  // namespace Tallyrook::Platform
