#include "ProgramSetup.h"

#ifdef _WIN32

#include <cstdlib>

#include "PlatformProgram.h"
#include "WindowsInclude.h"

namespace {

LONG WINAPI ExitAtOnce(EXCEPTION_POINTERS* /*exception*/) {
  std::_Exit(kCrashExitStatus);
}

}  // namespace

void SetUpProgram() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(&ExitAtOnce);
  Tallyrook::Platform::WriteBytesAsUtf8();
}

#else

void SetUpProgram() {}  // a crash already ends the program, and output is already bytes

#endif
