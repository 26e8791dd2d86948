# kelo_add_test(name SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable per area, run by CTest natively and (cross-compiled) under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR. Label "threads" marks the suites that start threads:
# the ThreadSanitizer configuration runs exactly those.

# kelo_program_path(VAR PATH): PATH as a program of this build spells it. Under Wine that is
# the drive that maps the Unix root, so it holds whatever the current drive is.
function(kelo_program_path out path)
  get_filename_component(path "${path}" ABSOLUTE)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The reference data the tests read: kelo_fixtures_path for arguments handed to a program,
# the kelo_fixtures target for sources (it defines KELO_FIXTURES_DIR).
kelo_program_path(kelo_fixtures_path "${KELO_FIXTURES_DIR}")
add_library(kelo_fixtures INTERFACE)
target_compile_definitions(kelo_fixtures INTERFACE KELO_FIXTURES_DIR="${kelo_fixtures_path}")

# ThreadSanitizer of GCC 12 cannot map its shadow memory when the kernel randomises mmap with
# more bits than it expects, so its tests run without address-space randomisation.
set(kelo_test_launcher)
if(KELO_SANITIZE STREQUAL "thread")
  find_program(KELO_SETARCH setarch)
  if(KELO_SETARCH)
    execute_process(COMMAND ${KELO_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R true
                    RESULT_VARIABLE kelo_setarch_result OUTPUT_QUIET ERROR_QUIET)
    if(kelo_setarch_result EQUAL 0)
      set(kelo_test_launcher ${KELO_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R)
    endif()
  endif()
endif()

# Under Wine every test needs the build's Wine prefix. Several Wine processes creating one
# prefix at the same moment race, so a setup test makes it before the others start and a
# cleanup test stops its wineserver when they are done.
if(CMAKE_CROSSCOMPILING AND KELO_WINE_RUN)
  add_test(NAME kelo_wine_prefix COMMAND ${KELO_WINE_RUN} ${KELO_WINE_PREFIX} --init)
  set_tests_properties(kelo_wine_prefix PROPERTIES FIXTURES_SETUP kelo_wine TIMEOUT 600)
  add_test(NAME kelo_wine_shutdown COMMAND ${KELO_WINE_RUN} ${KELO_WINE_PREFIX} --shutdown)
  set_tests_properties(kelo_wine_shutdown PROPERTIES FIXTURES_CLEANUP kelo_wine)
endif()

function(kelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} KELO::GTestMain kelo_fixtures kelo_build_flags)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(kelo_test_launcher)
    add_test(NAME ${name} COMMAND ${kelo_test_launcher} $<TARGET_FILE:${name}> --gtest_color=no)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)  # the emulator comes with the name
  endif()
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin TIMEOUT 600)
  if(CMAKE_CROSSCOMPILING AND KELO_WINE_RUN)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kelo_wine)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
