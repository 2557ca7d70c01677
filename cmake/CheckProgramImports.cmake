# The admin's program imports Windows' kernel and the C++ runtime the DLL needs, nothing of a
# server: a host module it pulled in would load into it (run as cmake -DREADOBJ=llvm-readobj
# -DPROGRAM=tallyrook.exe -P this file, after each link; the package check includes it).
execute_process(COMMAND ${READOBJ} --coff-imports ${PROGRAM} OUTPUT_VARIABLE imports
                RESULT_VARIABLE failed)
string(REGEX MATCHALL "Name: [^\r\n]+" dlls "${imports}")
if(failed OR NOT dlls)
  message(FATAL_ERROR "cannot read the imports of ${PROGRAM}")
endif()
foreach(dll ${dlls})
  string(REGEX REPLACE "^Name: " "" dll "${dll}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcp140|vcruntime140|ucrtbase|api-ms-win-.*)\\.dll$")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}: only kernel32.dll and the C/C++ runtime may be")
  endif()
endforeach()
