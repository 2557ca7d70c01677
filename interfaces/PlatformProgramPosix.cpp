#include "PlatformProgram.h"

namespace Tallyrook::Platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

void WriteBytesAsUtf8() {}  // output is bytes already, and terminals here read UTF-8

}  // namespace Tallyrook::Platform
