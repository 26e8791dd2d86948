# cmake -DROOT=<checkout> -P cmake/KeloLayerCheck.cmake
# The layer rule: which folders the code of each folder may include from. Every quoted include
# of every source under a ruled folder is read; one that reaches a folder its own may not use is
# reported with the file, the line, the include and the rule, and the script fails. A folder of
# C++ sources at the top of the checkout that no rule names fails too, so a new area must say
# what it may use. tests/, bench/ and fuzz/ may use everything and are not read.
#
# Each rule is "folder|folders it may use"; a folder always uses itself, and a use names a folder
# with everything below it. The longest ruled folder a file lies in is the one whose rule holds.
set(kelo_layer_rules
  "sdk|runtime"
  "runtime|"
  "bass|sdk runtime"
  "cdda|sdk bass runtime"
  "plugin|sdk cdda bass runtime"
  "platform/bass|"
  "platform/player|sdk runtime"
  "platform/http|platform/player runtime"
  "platform/loader|"
  "tools|platform sdk runtime")
# Top-level folders that hold no code of ours under the rule.
set(kelo_layer_unruled tests bench fuzz cmake scripts build .thirdparty .git .ci)
# Headers the build generates (found on the include path, not in the checkout).
set(kelo_layer_generated KeloVersion.h)

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> -P KeloLayerCheck.cmake")
endif()

set(kelo_layer_folders)
foreach(rule IN LISTS kelo_layer_rules)
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 folder)
  list(APPEND kelo_layer_folders ${folder})
endforeach()

# The ruled folder that Path (relative to the root) lies in, or empty.
function(kelo_layer_folder_of path out)
  set(found "")
  foreach(folder IN LISTS kelo_layer_folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${folder}/" AND length GREATER found_length)
      set(found ${folder})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(kelo_layer_uses folder out)
  foreach(rule IN LISTS kelo_layer_rules)
    string(REPLACE "|" ";" fields "${rule}")
    list(GET fields 0 ruled)
    if(ruled STREQUAL folder)
      list(LENGTH fields count)
      set(uses "")
      if(count GREATER 1)
        list(GET fields 1 uses)
        separate_arguments(uses UNIX_COMMAND "${uses}")
      endif()
      set(${out} ${uses} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# "sdk/, runtime/" for a message; "nothing outside itself" when the list is empty.
function(kelo_layer_describe uses out)
  if(NOT uses)
    set(${out} "nothing outside itself" PARENT_SCOPE)
    return()
  endif()
  list(TRANSFORM uses APPEND "/")
  list(JOIN uses ", " text)
  set(${out} "only ${text} and itself" PARENT_SCOPE)
endfunction()

# Whether Include (as written) is one that File's folder may use.
function(kelo_layer_allowed folder file include out)
  set(${out} TRUE PARENT_SCOPE)
  if(NOT include MATCHES "/")
    # Beside the including file, or a header the build generates.
    get_filename_component(beside "${ROOT}/${file}" DIRECTORY)
    if(EXISTS "${beside}/${include}" OR include IN_LIST kelo_layer_generated)
      return()
    endif()
  endif()
  kelo_layer_uses(${folder} uses)
  foreach(used IN LISTS folder uses)
    if(include MATCHES "^${used}/")
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The number of the first line of File that reads Line.
function(kelo_layer_line_number file line out)
  file(READ "${ROOT}/${file}" text)
  string(FIND "${text}" "${line}" offset)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR number "${count} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

set(kelo_layer_faults)

file(GLOB kelo_layer_tops RELATIVE "${ROOT}" "${ROOT}/*")
foreach(top IN LISTS kelo_layer_tops)
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top IN_LIST kelo_layer_unruled)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  foreach(file IN LISTS sources)
    kelo_layer_folder_of("${file}" folder)
    if(NOT folder)
      list(APPEND kelo_layer_faults "${file}: no layer rule names its folder (add one to cmake/KeloLayerCheck.cmake)")
      continue()
    endif()
    file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" include "${line}")
      kelo_layer_allowed(${folder} "${file}" "${include}" allowed)
      if(NOT allowed)
        kelo_layer_line_number("${file}" "${line}" number)
        kelo_layer_uses(${folder} uses)
        kelo_layer_describe("${uses}" may)
        list(APPEND kelo_layer_faults
             "${file}:${number}: includes \"${include}\", but ${folder}/ may use ${may}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(kelo_layer_faults)
  foreach(fault IN LISTS kelo_layer_faults)
    message("${fault}")
  endforeach()
  message(FATAL_ERROR "the layer rule is broken where the lines above say (the README's Layout table says what each folder may use)")
endif()
message(STATUS "Every include keeps to the layer rule.")
