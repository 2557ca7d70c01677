/*
 * Finds sibling DLLs already loaded into the process, pins them, and looks up their exported
 * functions, throwing std::runtime_error naming whatever is missing.
 */
#include "PlatformModules.h"

#include <stdexcept>
#include <string>

#include "WindowsInclude.h"

namespace Tallyrook::Platform {

void* HoldLoadedModule(const char* module) {
  const std::string file = std::string(module) + ".dll";
  // Each byte becomes one UTF-16 unit, so the module name is expected in ASCII.
  const std::wstring wide(file.begin(), file.end());
  // GetModuleHandleExW never loads a module, so one absent here stays absent.
  HMODULE handle = nullptr;
  // Pinned: the module stays loaded until the process ends, whoever frees it.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, wide.c_str(), &handle)) {
    throw std::runtime_error("module not loaded: " + file);
  }
  return handle;
}

void* FindModuleFunction(void* handle, const char* module, const char* symbol) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), symbol);
  if (address == nullptr) {
    throw std::runtime_error("function not found in " + std::string(module) + ".dll: " + symbol);
  }
  // FARPROC is returned as void* for the caller to cast to the function's own type.
  return reinterpret_cast<void*>(address);
}

}  // namespace Tallyrook::Platform
