# Runs kelo-host as a user would and checks what it did.
#   cmake -DPROGRAM=... -DWORK=dir -DARGS=a;b [-DEMULATOR=...] [-DBEFORE=a;b] [-DENV=V=x;--unset=W]
#         [-DEXIT=0] [-DOUT=regex] [-DERR=regex] [-DWAVS=path=bytes;...] [-DFILES=path;...]
#         [-DTERMINAL=ON] [-DIMAGE=ON] [-DAUDIO=path=word;...] -P RunKeloHost.cmake
# WORK is made empty first and is the current folder of every run, so relative paths land there.
# BEFORE is a first run (it must succeed), for what a second run finds left behind.
# EMULATOR is empty natively and runs the program under Wine in the cross build.
# TERMINAL runs it on a pseudo-terminal (util-linux "script"), where the progress bars show.
# WAVS: each file must be a canonical 44-byte-header WAV holding that many bytes of audio.
# IMAGE writes disc.cue and disc.bin into WORK first: two tracks with CD-Text, of 1 and 2 seconds,
# whose audio bytes repeat "abcd" and "wxyz". AUDIO: the file's audio is that word repeated.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
foreach(list ARGS BEFORE WAVS FILES ENV EMULATOR AUDIO)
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

function(run_kelo_host arguments out_result out_output out_errors)
  set(command ${EMULATOR} ${PROGRAM} ${arguments})
  if(TERMINAL)
    list(JOIN command "' '" line)
    set(command script -qec "'${line}'" /dev/null)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${command}
                  WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\r\n" "\n" errors "${errors}")
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

if(NOT BEFORE STREQUAL "")
  run_kelo_host("${BEFORE}" result output errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "kelo-host ${BEFORE} (the first run) exited with ${result}\n${output}${errors}")
  endif()
endif()

run_kelo_host("${ARGS}" result output errors)
set(report "kelo-host ${ARGS}\nexit ${result}\n--- stdout\n${output}--- stderr\n${errors}")
if(NOT result EQUAL EXIT)
  message(FATAL_ERROR "expected exit ${EXIT}\n${report}")
endif()
if(DEFINED OUT AND NOT output MATCHES "${OUT}")
  message(FATAL_ERROR "stdout does not match\n${OUT}\n${report}")
endif()
if(DEFINED ERR AND NOT errors MATCHES "${ERR}")
  message(FATAL_ERROR "stderr does not match\n${ERR}\n${report}")
endif()
if(NOT DEFINED ERR AND EXIT EQUAL 0 AND NOT TERMINAL AND NOT errors STREQUAL "")
  message(FATAL_ERROR "a successful run wrote to stderr\n${report}")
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
  string(SUBSTRING "${header}" 0 8 riff)
  string(SUBSTRING "${header}" 16 16 wave_fmt)
  string(SUBSTRING "${header}" 72 8 data)
  le32("${header}" 4 riff_size)
  le32("${header}" 24 rate)
  le32("${header}" 40 data_size)
  math(EXPR riff_expected "${audio} + 36")
  if(NOT size EQUAL expected OR NOT riff STREQUAL "52494646" OR NOT wave_fmt STREQUAL "57415645666d7420"
     OR NOT data STREQUAL "64617461" OR NOT data_size EQUAL audio OR NOT riff_size EQUAL riff_expected
     OR NOT rate EQUAL 44100)
    message(FATAL_ERROR "${CMAKE_MATCH_1}: not a WAV of ${audio} bytes of 44100 Hz audio "
                        "(size ${size}, header ${header})\n${report}")
  endif()
endforeach()

foreach(entry IN LISTS AUDIO)
  string(REGEX MATCH "^(.*)=([a-z]+)$" matched "${entry}")
  file(SIZE "${WORK}/${CMAKE_MATCH_1}" size)
  math(EXPR words "(${size} - 44) / 4")
  string(REPEAT "${CMAKE_MATCH_2}" ${words} expected)
  file(READ "${WORK}/${CMAKE_MATCH_1}" audio OFFSET 44)
  if(NOT audio STREQUAL expected)
    message(FATAL_ERROR "${CMAKE_MATCH_1}: the audio is not \"${CMAKE_MATCH_2}\" repeated\n${report}")
  endif()
endforeach()
