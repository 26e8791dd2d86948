# Runs kelo-host as a user would and checks what it did.
#   cmake -DPROGRAM=... -DWORK=dir -DARGS=a;b [-DEMULATOR=...] [-DBEFORE=a;b] [-DENV=V=x;--unset=W]
#         [-DEXIT=0] [-DOUT=regex] [-DNOT_OUT=regex] [-DERR=regex] [-DWAVS=path=bytes;...] [-DFILES=path;...]
#         [-DTERMINAL=ON] [-DIMAGE=ON] [-DAUDIO=path=word;...] [-DTAGS=path=regex;...]
#         [-DABSENT=path;...] [-DPLANT=path=text;...] [-DFOLDERS=path;...] [-DLINKS=path=target;...]
#         [-DSTDOUT_FILE=path] [-DCOLUMNS=n] [-DKEEP=path=text;...] [-DPIPE=ON]
#         [-DPREPARE=command;args] [-DAFTER=command;args] [-DWITHIN=seconds] -P RunKeloHost.cmake
# WORK is made empty first and is the current folder of every run, so relative paths land there.
# BEFORE is a first run (it must succeed), for what a second run finds left behind; THEN
# separates several. KEEP: the file still holds exactly that text afterwards.
# PIPE sends standard output through a pipe.
# EMULATOR is empty natively and runs the program under Wine in the cross build.
# TERMINAL runs it on a pseudo-terminal (util-linux "script"), where the progress bars show.
# WAVS: each file must be a canonical 44-byte-header WAV holding that many bytes of audio (a
# LIST chunk may follow the audio). TAGS: the file's LIST/INFO chunk, read as text with its NULs
# as "|", matches the regex. ABSENT: these must not be there afterwards.
# PLANT, FOLDERS, LINKS are made in WORK before the run: files with that text, folders, and
# symbolic links. STDOUT_FILE keeps standard output as a file (for audio written to it).
# COLUMNS sets the terminal's width for TERMINAL runs. Standard output shows a carriage return
# as <cr> and an escape as <esc>.
# PREPARE runs in WORK before kelo-host and AFTER after it (both must succeed); WITHIN: the run
# ends within that many seconds.
# IMAGE writes disc.cue and disc.bin into WORK first: two tracks with CD-Text, of 1 and 2 seconds,
# whose audio bytes repeat "abcd" and "wxyz". AUDIO: the file's audio is that word repeated.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
foreach(list ARGS BEFORE WAVS FILES ENV EMULATOR AUDIO TAGS ABSENT PLANT FOLDERS LINKS KEEP PREPARE AFTER)
  string(REPLACE "\\;" ";" ${list} "${${list}}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(IMAGE)
  string(REPEAT "abcd" 44100 first)   # 75 sectors
  string(REPEAT "wxyz" 88200 second)  # 150 sectors
  file(WRITE "${WORK}/disc.bin" "${first}${second}")
  file(WRITE "${WORK}/disc.cue" [[
PERFORMER "Image Maker"
TITLE "Image Disc"
FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    TITLE "Image One"
    PERFORMER "Image Maker"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Image Two"
    PERFORMER "Guest Player"
    INDEX 01 00:01:00
]])
endif()

if(PREPARE)
  execute_process(COMMAND ${PREPARE} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE prepared)
  if(NOT prepared EQUAL 0)
    message(FATAL_ERROR "preparing the run (${PREPARE}) failed: ${prepared}")
  endif()
endif()

foreach(entry IN LISTS PLANT)
  string(REGEX MATCH "^([^=]*)=(.*)$" matched "${entry}")
  file(WRITE "${WORK}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()
foreach(folder IN LISTS FOLDERS)
  file(MAKE_DIRECTORY "${WORK}/${folder}")
endforeach()
foreach(entry IN LISTS LINKS)
  string(REGEX MATCH "^([^=]*)=(.*)$" matched "${entry}")
  file(CREATE_LINK "${CMAKE_MATCH_2}" "${WORK}/${CMAKE_MATCH_1}" SYMBOLIC)
endforeach()

function(run_kelo_host arguments out_result out_output out_errors)
  set(command ${EMULATOR} ${PROGRAM} ${arguments})
  if(TERMINAL)
    list(JOIN command "' '" line)
    if(DEFINED COLUMNS)
      set(line "stty cols ${COLUMNS} rows 24 && '${line}'")
    else()
      set(line "'${line}'")
    endif()
    set(command script -qec "${line}" /dev/null)
  endif()
  set(capture OUTPUT_VARIABLE output)
  if(DEFINED STDOUT_FILE)
    set(capture OUTPUT_FILE "${WORK}/${STDOUT_FILE}")
  endif()
  set(pipe)
  if(PIPE)
    set(pipe COMMAND cat)  # standard output is a pipe, which cannot be rewound
  endif()
  # Each run paces its web requests in a runtime folder of its own, never in the user's.
  file(MAKE_DIRECTORY "${WORK}/.runtime")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_RUNTIME_DIR=${WORK}/.runtime" ${ENV} ${command} ${pipe}
                  WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result ${capture} ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  # What the terminal was told, in words a regex can hold: a carriage return, an escape.
  string(ASCII 27 esc)
  string(REPLACE "\r" "<cr>" output "${output}")
  string(REPLACE "${esc}" "<esc>" output "${output}")
  string(REPLACE "\r\n" "\n" errors "${errors}")
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

# BEFORE may hold several runs, separated by THEN.
set(before_run)
foreach(word IN LISTS BEFORE ITEMS THEN)
  if(NOT word STREQUAL "THEN")
    list(APPEND before_run "${word}")
  elseif(before_run)
    run_kelo_host("${before_run}" result output errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "kelo-host ${before_run} (a run before) exited with ${result}\n${output}${errors}")
    endif()
    set(before_run)
  endif()
endforeach()

string(TIMESTAMP started "%s%f")
run_kelo_host("${ARGS}" result output errors)
string(TIMESTAMP ended "%s%f")
set(report "kelo-host ${ARGS}\nexit ${result}\n--- stdout\n${output}--- stderr\n${errors}")
if(NOT result EQUAL EXIT)
  message(FATAL_ERROR "expected exit ${EXIT}\n${report}")
endif()
if(DEFINED WITHIN)
  math(EXPR took "(${ended} - ${started}) / 1000")
  math(EXPR limit "${WITHIN} * 1000")
  if(took GREATER limit)
    message(FATAL_ERROR "the run took ${took} ms, more than ${WITHIN} s\n${report}")
  endif()
endif()
if(AFTER)
  execute_process(COMMAND ${AFTER} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE checked)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the check after the run (${AFTER}) failed: ${checked}\n${report}")
  endif()
endif()
if(DEFINED OUT AND NOT output MATCHES "${OUT}")
  message(FATAL_ERROR "stdout does not match\n${OUT}\n${report}")
endif()
if(DEFINED NOT_OUT AND output MATCHES "${NOT_OUT}")
  message(FATAL_ERROR "stdout matches what it must not\n${NOT_OUT}\n${report}")
endif()
if(DEFINED ERR AND NOT errors MATCHES "${ERR}")
  message(FATAL_ERROR "stderr does not match\n${ERR}\n${report}")
endif()
# A successful run may note lookups (and their answers from files) and finished tracks, and say
# nothing else.
string(REGEX REPLACE "(^|\n)(kelo-host: looking up [^\n]*|web: [^\n]*|     [^\n]*|ripped [^\n]*|played [^\n]*)" ""
       complaints "${errors}")
string(STRIP "${complaints}" complaints)
if(NOT DEFINED ERR AND EXIT EQUAL 0 AND NOT TERMINAL AND NOT complaints STREQUAL "")
  message(FATAL_ERROR "a successful run wrote more than notes to stderr\n${report}")
endif()

foreach(file IN LISTS FILES)
  if(NOT EXISTS "${WORK}/${file}")
    message(FATAL_ERROR "${file} was not made\n${report}")
  endif()
endforeach()

# The little-endian 32-bit value at Offset of a hex dump.
function(le32 hex offset out)
  math(EXPR start "${offset} * 2")
  set(value 0)
  foreach(byte 3 2 1 0)
    math(EXPR at "${start} + ${byte} * 2")
    string(SUBSTRING "${hex}" ${at} 2 digits)
    math(EXPR value "${value} * 256 + 0x${digits}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS WAVS)
  string(REGEX MATCH "^(.*)=([0-9]+)$" matched "${entry}")
  set(file "${WORK}/${CMAKE_MATCH_1}")
  set(audio ${CMAKE_MATCH_2})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${CMAKE_MATCH_1} was not made\n${report}")
  endif()
  file(SIZE "${file}" size)
  math(EXPR expected "${audio} + 44")
  file(READ "${file}" header LIMIT 44 HEX)
  file(READ "${file}" trailer OFFSET ${expected} HEX)
  string(SUBSTRING "${trailer}" 0 8 trailer_tag)
  string(SUBSTRING "${header}" 0 8 riff)
  string(SUBSTRING "${header}" 16 16 wave_fmt)
  string(SUBSTRING "${header}" 72 8 data)
  le32("${header}" 4 riff_size)
  le32("${header}" 24 rate)
  le32("${header}" 40 data_size)
  math(EXPR riff_expected "${size} - 8")
  if(size LESS expected OR (size GREATER expected AND NOT trailer_tag STREQUAL "4c495354") OR NOT riff STREQUAL "52494646" OR NOT wave_fmt STREQUAL "57415645666d7420"
     OR NOT data STREQUAL "64617461" OR NOT data_size EQUAL audio OR NOT riff_size EQUAL riff_expected
     OR NOT rate EQUAL 44100)
    message(FATAL_ERROR "${CMAKE_MATCH_1}: not a WAV of ${audio} bytes of 44100 Hz audio "
                        "(size ${size}, header ${header})\n${report}")
  endif()
endforeach()

foreach(entry IN LISTS AUDIO)
  string(REGEX MATCH "^(.*)=([a-z]+)$" matched "${entry}")
  file(SIZE "${WORK}/${CMAKE_MATCH_1}" size)
  file(READ "${WORK}/${CMAKE_MATCH_1}" header LIMIT 44 HEX)
  le32("${header}" 40 data_size)
  math(EXPR words "${data_size} / 4")
  string(REPEAT "${CMAKE_MATCH_2}" ${words} expected)
  # (file(READ) may give a byte beyond LIMIT: the cut is made here.)
  file(READ "${WORK}/${CMAKE_MATCH_1}" audio OFFSET 44 LIMIT ${data_size})
  string(SUBSTRING "${audio}" 0 ${data_size} audio)
  if(NOT audio STREQUAL expected)
    message(FATAL_ERROR "${CMAKE_MATCH_1}: the audio is not \"${CMAKE_MATCH_2}\" repeated\n${report}")
  endif()
endforeach()

foreach(entry IN LISTS TAGS)
  string(REGEX MATCH "^([^=]*)=(.*)$" matched "${entry}")
  set(name "${CMAKE_MATCH_1}")
  set(file "${WORK}/${name}")
  set(wanted "${CMAKE_MATCH_2}")
  file(READ "${file}" header LIMIT 44 HEX)
  le32("${header}" 40 data_size)
  math(EXPR trailer_at "44 + ${data_size} + ${data_size} % 2")
  file(READ "${file}" trailer OFFSET ${trailer_at} HEX)
  # NULs cannot live in a CMake string: the bytes are read as hex and shown one by one,
  # printable ASCII as itself, NUL as "|", anything else as ".".
  set(text "${trailer}")
  set(readable "")
  string(LENGTH "${text}" hex_length)
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${text}" ${at} 2 pair)
    math(EXPR code "0x${pair}")
    if(code GREATER 31 AND code LESS 127)
      string(ASCII ${code} character)
    elseif(code EQUAL 0)
      set(character "|")
    else()
      set(character ".")
    endif()
    string(APPEND readable "${character}")
    math(EXPR at "${at} + 2")
  endwhile()
  if(NOT readable MATCHES "${wanted}")
    message(FATAL_ERROR "${name}: the tags [${readable}] do not match ${wanted}\n${report}")
  endif()
endforeach()

foreach(entry IN LISTS KEEP)
  string(REGEX MATCH "^([^=]*)=(.*)$" matched "${entry}")
  file(READ "${WORK}/${CMAKE_MATCH_1}" kept)
  if(NOT kept STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "${CMAKE_MATCH_1} no longer holds \"${CMAKE_MATCH_2}\"\n${report}")
  endif()
endforeach()

foreach(path IN LISTS ABSENT)
  if(EXISTS "${WORK}/${path}" OR IS_SYMLINK "${WORK}/${path}")
    message(FATAL_ERROR "${path} is there but must not be\n${report}")
  endif()
endforeach()
