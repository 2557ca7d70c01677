// One of the few calls whose meaning is fixed but whose implementation differs between Windows and
// the other systems the project builds on: the modules of the process.
#pragma once

#ifdef _WIN32
#define TALLYROOK_ENTRY_EXPORT
#else
// The emulated loader looks the entry point up by name, so it is the one symbol left visible.
#define TALLYROOK_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

namespace Tallyrook::Platform {

// The sibling module named `module` ("Skyparley" for Skyparley.dll), found among the modules
// already loaded into the process, and held from then on so that it stays loaded for good, as a
// delayed import holds it; a module that is not loaded is not loaded here. Throws
// std::runtime_error naming the module when it is not loaded, as a failed delayed import would.
void* HoldLoadedModule(const char* module);

// The address of `symbol` in a module that HoldLoadedModule returned. Throws std::runtime_error
// naming what is missing.
void* FindModuleFunction(void* handle, const char* module, const char* symbol);

}  // namespace Tallyrook::Platform
