# The .def files of the stand-in's two DLLs, written from the table of vendor functions
# (KELOSimFunctions.h) and the control API's declarations (KELOSimControl.h), so each function
# is named once. Three files land in the build folder:
#   bass.def                      bass.dll's exports, the channel functions under stdcall names
#   kelo_cdda_basscd.def          the BASSCD functions only: the plugin's import library
#   kelo_cdda_basscd.standin.def  all kelo_cdda_basscd.dll exports: BASSCD, the entries, the control API
function(kelo_bass_write_def_files table control out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${control})
  file(READ ${table} text)
  string(REGEX MATCHALL "\n  X\\([^\n\\\\]*" rows "${text}")
  set(bass_exports "")
  set(basscd_exports "")
  set(entries "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^\n  X\\((bass|basscd), [^,]+, ([A-Za-z_]+), ([0-9]+),")
      message(FATAL_ERROR "KELOSimFunctions.h: a row the build cannot read: ${row}")
    endif()
    set(export "  ${CMAKE_MATCH_2}@${CMAKE_MATCH_3}\n")
    if(CMAKE_MATCH_1 STREQUAL "bass")
      string(APPEND bass_exports "${export}")
    else()
      string(APPEND basscd_exports "${export}")
    endif()
    string(APPEND entries "  KELOSimEntry_${CMAKE_MATCH_2}\n")
  endforeach()
  file(STRINGS ${control} declarations REGEX "^KELOSIM_API [^(]* KELOSim_[A-Za-z]+\\(")
  set(controls "")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "KELOSim_[A-Za-z]+\\(" name "${declaration}")
    string(REPLACE "(" "" name "${name}")
    string(APPEND controls "  ${name}\n")
  endforeach()
  set(note "; Written by the build from platform/bass/exports/KELOSimFunctions.h and KELOSimControl.h.\n")
  file(CONFIGURE OUTPUT ${out_dir}/bass.def
       CONTENT "${note}LIBRARY bass.dll\nEXPORTS\n${bass_exports}" @ONLY)
  file(CONFIGURE OUTPUT ${out_dir}/kelo_cdda_basscd.def
       CONTENT "${note}LIBRARY kelo_cdda_basscd.dll\nEXPORTS\n${basscd_exports}" @ONLY)
  file(CONFIGURE OUTPUT ${out_dir}/kelo_cdda_basscd.standin.def
       CONTENT "${note}LIBRARY kelo_cdda_basscd.dll\nEXPORTS\n${basscd_exports}${entries}${controls}" @ONLY)
endfunction()
