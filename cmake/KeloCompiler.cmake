# Warnings, visibility and the sanitizer configurations.
#
# Our own code takes its flags from one interface target, kelo_build_flags: every library,
# program and test of ours links it (the helpers below do so themselves), third-party code does
# not, so its warnings stay off and it is built as it comes. Compile options are for the C and
# C++ compilers only: the resource compiler takes none of them.
add_library(kelo_build_flags INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(kelo_build_flags INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wno-unused-parameter>")
endif()

# Plugin code is hidden by default; only the export (and the stand-ins' C functions) are visible.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(KELO_SANITIZE STREQUAL "address")
  set(kelo_sanitizer_flags -fsanitize=address,undefined)
  target_compile_options(kelo_build_flags INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:${kelo_sanitizer_flags};-fno-sanitize-recover=undefined;-fno-omit-frame-pointer>")
  target_link_options(kelo_build_flags INTERFACE ${kelo_sanitizer_flags})
elseif(KELO_SANITIZE STREQUAL "thread")
  target_compile_options(kelo_build_flags INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=thread;-fno-omit-frame-pointer>")
  target_link_options(kelo_build_flags INTERFACE -fsanitize=thread)
elseif(NOT KELO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KELO_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(WIN32)
  # Link libgcc, libstdc++ and winpthread statically: the DLLs and programs import system DLLs
  # (and the BASS libraries) only.
  target_link_options(kelo_build_flags INTERFACE -static -static-libgcc -static-libstdc++)
  target_compile_definitions(kelo_build_flags INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

# kelo_add_unit_library(name SOURCES ... [LIBS ...]): a static library of the listed sources.
# A listed file that does not exist fails the configuration.
function(kelo_add_unit_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kelo_add_unit_library(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} kelo_build_flags)
endfunction()
