# Checks the package an admin unpacks: run as cmake -DZIP=... -DMODULE=Tallyrook.dll
# -DSOURCE=<project> -DWINE=<wine-run> -DREADOBJ=llvm-readobj -DDEVSERVER=tallyrook-devserver.exe
# -DHOST=version.dll -DREFUSING_HOST=<a version.dll that refuses to load> -DWINE_PROGRAM=wine
# -DWINESERVER=wineserver -DWORK=<folder> -P this file. The zip holds exactly the plugin's
# folder, its files the very ones the build and the repository give; its one program is the
# admin's, which imports no host and no sibling, and runs from the unpacked folder of a server as
# admins have it.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
set(folder ArkApi/Plugins/Tallyrook)
set(expected ${folder}/Tallyrook.dll ${folder}/tallyrook.exe ${folder}/PluginInfo.json
             ${folder}/config.example.json ${folder}/config.schema.json
             ${folder}/licenses/LICENSE.txt ${folder}/licenses/THIRD-PARTY-NOTICES.txt
             ${folder}/licenses/MicrosoftSTL-LICENSE.txt ${folder}/licenses/MicrosoftSTL-NOTICE.txt)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX MATCHALL "[^\r\n]+" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")  # folders
foreach(entry ${entries})
  string(TOLOWER "${entry}" lower)
  if(lower MATCHES "(^|/)version\\.dll$")
    message(FATAL_ERROR "${ZIP} holds ${entry}: in Win64 it would replace the real host")
  endif()
  if(lower MATCHES "\\.(exe|dll)$" AND NOT entry MATCHES "/(Tallyrook\\.dll|tallyrook\\.exe)$")
    message(FATAL_ERROR "${ZIP} holds the program ${entry}, which no server needs")
  endif()
endforeach()
list(SORT entries)
list(SORT expected)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds\n  ${entries}\nnot\n  ${expected}")
endif()

string(RANDOM LENGTH 12 run)
set(out ${WORK}/package-check-${run})
file(MAKE_DIRECTORY ${out})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${out}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
foreach(pair "Tallyrook.dll=${MODULE}" "PluginInfo.json=${SOURCE}/packaging/PluginInfo.json"
             "config.example.json=${SOURCE}/packaging/config.example.json"
             "config.schema.json=${SOURCE}/packaging/config.schema.json"
             "licenses/LICENSE.txt=${SOURCE}/LICENSE")
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${pair}")
  file(SHA256 ${out}/${folder}/${CMAKE_MATCH_1} packed)
  file(SHA256 ${CMAKE_MATCH_2} original)
  if(NOT packed STREQUAL original)
    message(FATAL_ERROR "${CMAKE_MATCH_1} in ${ZIP} is not ${CMAKE_MATCH_2}")
  endif()
endforeach()

file(READ ${out}/${folder}/PluginInfo.json info)
string(JSON count LENGTH "${info}" Dependencies)
set(dependencies "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON dependency GET "${info}" Dependencies ${i})
  list(APPEND dependencies ${dependency})
endforeach()
foreach(sibling Permissions Skyparley)
  if(NOT sibling IN_LIST dependencies)
    message(FATAL_ERROR "PluginInfo.json does not name ${sibling} among its Dependencies")
  endif()
endforeach()

# The unpacked program imports nothing of a server either.
set(PROGRAM ${out}/${folder}/tallyrook.exe)
include(${CMAKE_CURRENT_LIST_DIR}/CheckProgramImports.cmake)

# A server as admins have it: a path with spaces and letters beyond ASCII, a host in Win64, the
# package unpacked into it, and a config.json saved by Notepad (a byte-order mark, CRLF).
set(server "${out}/Ark Server Zoë")
set(plugin "${server}/ShooterGame/Binaries/Win64/${folder}")
file(MAKE_DIRECTORY "${plugin}")
file(COPY ${out}/ArkApi DESTINATION "${server}/ShooterGame/Binaries/Win64")
file(COPY ${HOST} DESTINATION "${server}/ShooterGame/Binaries/Win64")
file(READ ${out}/${folder}/config.example.json example)
string(REPLACE "\"LogEverything\": false" "\"LogEverything\": false,\n  \"AuditLog\": {\"Folder\": \"audit\"}"
       config "${example}")
string(REPLACE "\n" "\r\n" config "${config}")
string(ASCII 239 187 191 bom)
file(WRITE "${plugin}/config.json" "${bom}${config}")

# Records the plugin writes for Zoë, in a server of the emulated kind, moved into that folder.
set(replay ${out}/replay)
file(MAKE_DIRECTORY ${replay}/ArkApi/Plugins/Tallyrook)
file(WRITE ${replay}/ArkApi/Plugins/Tallyrook/config.json "${config}")
file(WRITE ${replay}/players.json "{\"76561198000000009\": {\"name\": \"Zoë\", \"groups\": [\"Default\"]}}")
file(WRITE ${replay}/session.jsonl "{\"chat\": \"/kick Ada\", \"player\": \"76561198000000009\"}\n")
execute_process(COMMAND ${WINE} ${DEVSERVER} --server-dir ${replay} --players ${replay}/players.json
                        --clock T ${replay}/session.jsonl
                RESULT_VARIABLE failed OUTPUT_VARIABLE replayed ERROR_VARIABLE replayed)
file(GLOB days ${replay}/ArkApi/Plugins/Tallyrook/audit/*.jsonl)
if(failed OR NOT days)
  message(FATAL_ERROR "the replay wrote no audit file: ${failed}\n${replayed}")
endif()
file(COPY ${days} DESTINATION "${plugin}/audit")

# Runs the unpacked program with the arguments, as wine gives a Windows program its wide ones.
function(admin expected_status out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${WINE} "${plugin}/tallyrook.exe"
                          ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "tallyrook.exe ${ARGN}: ${status}, not ${expected_status}\n${output}${errors}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()
admin(0 checked check --strict)
if(NOT checked MATCHES "config\\.json: the plugin would load\\.\n" OR NOT checked MATCHES "audit/YYYY")
  message(FATAL_ERROR "check of the config.json beside the program:\n${checked}")
endif()
string(REGEX REPLACE "^/" "Z:/" windows_path "${plugin}/config.json")
string(REPLACE "/" "\\" windows_path "${windows_path}")
admin(0 checked_there check --strict "${windows_path}")
if(NOT checked_there MATCHES "^Z:\\\\.*Ark Server Zoë\\\\.*config\\.json: the plugin would load\\.")
  message(FATAL_ERROR "check ${windows_path}:\n${checked_there}")
endif()
admin(0 explained explain chat "/kick Ada")
if(NOT explained MATCHES "routed to group \"Moderation\"")
  message(FATAL_ERROR "explain of the config.json beside the program:\n${explained}")
endif()
admin(0 found audit --player zoë)
if(NOT found MATCHES "^[0-9T:.Z-]+  chat  \"Zoë\" \\(76561198000000009\\)  \"/kick Ada\"  #mod-log\n$")
  message(FATAL_ERROR "audit --player zoë through a pipe:\n${found}")
endif()
string(ASCII 255 254 123 utf16)
file(WRITE "${plugin}/config.json" "${utf16}")
admin(1 utf16 check)
if(NOT utf16 MATCHES "save it as UTF-8")
  message(FATAL_ERROR "check of a UTF-16 config.json:\n${utf16}")
endif()
file(REMOVE "${plugin}/config.json")
admin(2 ignored check)

# The program copied into Win64 beside a host that refuses to load, as an admin may run it, in a
# wine prefix of its own that prefers the folder's version.dll to wine's: it starts, and never
# loads the host (which would fail its start here, and on a live server start the host in it).
set(win64 ${out}/fresh/Win64)
file(MAKE_DIRECTORY ${win64})
file(COPY ${out}/${folder}/tallyrook.exe ${REFUSING_HOST} DESTINATION ${win64})
file(WRITE ${win64}/config.json "{}")
# A macro, as the overrides' semicolon would split a list variable.
macro(in_fresh_prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${out}/fresh/prefix WINEDEBUG=-all
                          "WINEDLLOVERRIDES=mscoree,mshtml=;version=n,b" ${ARGN})
endmacro()
# The prefix's own processes start first, with no pipe of ours: the program's output would
# otherwise be waited for as long as they run.
in_fresh_prefix(${WINE_PROGRAM} wineboot -i OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
in_fresh_prefix(${WINE_PROGRAM} ${win64}/tallyrook.exe check WORKING_DIRECTORY ${win64}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
in_fresh_prefix(${WINESERVER} -k OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
if(NOT status EQUAL 0 OR NOT output MATCHES "config\\.json: the plugin would load\\."
   OR EXISTS "${win64}/version.dll was loaded")
  message(FATAL_ERROR "tallyrook.exe in Win64 beside a refusing version.dll: ${status}\n"
                      "${output}${errors}")
endif()
file(REMOVE_RECURSE ${out})
message(STATUS "${ZIP}: the plugin folder, its files as built, the admin's program importing no "
               "server module, and run from an unpacked server folder")
