# cmake -DCHECK=<KeloLayerCheck.cmake> -DWORK=<folder> -P CheckLayerRefusal.cmake
# The layer check run over a small tree with planted includes: it must fail and name each
# planted file, its line, the include and the rule, and pass over the includes the rule allows.
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/cdda/KELO.CDDA.Planted.cpp"
  "#include \"cdda/KELO.CDDA.Helpers.h\"\n#include \"sdk/apiCore.h\"\n#include \"platform/bass/exports/KELOSimControl.h\"\n")
file(WRITE "${WORK}/runtime/KELO.Runtime.Planted.h" "#pragma once\n\n#include \"sdk/apiCore.h\"\n")
file(WRITE "${WORK}/plugin/KELO.Planted.cpp" "#include \"KeloVersion.h\"\n#include \"tools/kelo-host/KeloHost.Text.h\"\n")
file(WRITE "${WORK}/tools/kelo-host/Planted.cpp" "#include \"platform/player/KELO.Player.h\"\n")
file(WRITE "${WORK}/tests/Planted.cpp" "#include \"platform/bass/exports/KELOSimControl.h\"\n")
file(WRITE "${WORK}/unruled/Planted.h" "#pragma once\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_too)
string(APPEND output "${output_too}")
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with planted includes:\n${output}")
endif()
set(expected
  "cdda/KELO.CDDA.Planted.cpp:3: includes \"platform/bass/exports/KELOSimControl.h\", but cdda/ may use only sdk/, bass/, runtime/ and itself"
  "runtime/KELO.Runtime.Planted.h:3: includes \"sdk/apiCore.h\", but runtime/ may use nothing outside itself"
  "plugin/KELO.Planted.cpp:2: includes \"tools/kelo-host/KeloHost.Text.h\", but plugin/ may use only sdk/, cdda/, bass/, runtime/ and itself"
  "unruled/Planted.h: no layer rule names its folder"
  "the layer rule is broken where the lines above say")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check did not say: ${line}\nIt said:\n${output}")
  endif()
endforeach()
foreach(allowed "KELO.CDDA.Planted.cpp:1" "KELO.CDDA.Planted.cpp:2" "KELO.Planted.cpp:1" "tools/kelo-host/Planted.cpp" "tests/Planted.cpp")
  string(FIND "${output}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layer check refused an include the rule allows (${allowed}):\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
