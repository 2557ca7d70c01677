# Microsoft's cl.exe cannot build the plugin: the detours hand over to the game in a tail call that
# must be guaranteed, or `plugins.unload Tallyrook`, run inside the game's call, returns into
# freed code; cl.exe guarantees none. Also run by itself (cmake -P) in the tests.
if(MSVC AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "Microsoft's cl.exe cannot build Tallyrook: its detours need a guaranteed tail call, which "
    "cl.exe does not make, so an unload could return into freed code. Build with clang-cl: in "
    "Visual Studio install \"C++ Clang tools for Windows\" and use the ClangCL toolset "
    "(cmake -T ClangCL) or the windows-clang-cl preset.")
endif()
