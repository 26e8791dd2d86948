# kelo_add_test(name SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable per area, run by CTest natively and (cross-compiled) under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR. Label "threads" marks the suites that start threads:
# the ThreadSanitizer configuration runs exactly those.

# Tests read the fixtures through this path; under Wine it is spelled on the drive that maps
# the Unix root, so it holds whatever the current drive is.
get_filename_component(kelo_fixtures_path "${KELO_FIXTURES_DIR}" ABSOLUTE)
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(kelo_fixtures_path "Z:${kelo_fixtures_path}")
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} KELO::GTestMain)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE KELO_FIXTURES_DIR="${kelo_fixtures_path}")
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin TIMEOUT 600)
  if(CMAKE_CROSSCOMPILING AND KELO_WINE_RUN)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kelo_wine)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
