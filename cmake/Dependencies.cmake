# Third-party libraries, all from the system's packages; in MSVC's ABI, spdlog is the host's.
find_package(Threads REQUIRED)

if(MSVC OR (WIN32 AND CMAKE_CROSSCOMPILING))
  # Header-only, found below: the host's in MSVC's ABI, Debian's for MinGW.
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
  target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
endif()

if(MSVC)
  # The host's own spdlog (0.16-era, with its bundled fmt 4.1), header-only, in place: the host
  # hands the plugin its sinks, so the plugin must be built on the same spdlog.
  set(TALLYROOK_HOST_SDK "" CACHE PATH
      "The host's files: its import library ArkApi.lib, Permissions.lib, and include/ with its spdlog")
  if(NOT EXISTS ${TALLYROOK_HOST_SDK}/include/spdlog/spdlog.h)
    message(FATAL_ERROR "no host SDK at \"${TALLYROOK_HOST_SDK}\" (want include/spdlog/spdlog.h); "
                        "set TALLYROOK_HOST_SDK")
  endif()
  target_include_directories(fmt::fmt SYSTEM INTERFACE ${TALLYROOK_HOST_SDK}/include)
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Header-only, from a folder that holds only these libraries: the system's include folder as a
  # whole would shadow the target's own headers.
  set(third_party_include ${PROJECT_BINARY_DIR}/third-party-include)
  file(MAKE_DIRECTORY ${third_party_include})
  set(libraries nlohmann)
  if(NOT MSVC)
    list(APPEND libraries spdlog fmt)
  endif()
  foreach(library ${libraries})
    if(NOT EXISTS ${third_party_include}/${library})
      file(CREATE_LINK /usr/include/${library} ${third_party_include}/${library} SYMBOLIC)
    endif()
  endforeach()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${third_party_include})
  if(NOT MSVC)
    target_include_directories(fmt::fmt SYSTEM INTERFACE ${third_party_include})
    target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
    target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY)
  endif()
  if(TALLYROOK_BUILD_TESTS)
    # GoogleTest from the sources Debian ships, built for Windows.
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  if(NOT MSVC)
    find_package(fmt 9 REQUIRED)
    find_package(spdlog 1.10 REQUIRED)
  endif()
  if(TALLYROOK_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(TALLYROOK_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
endif()
