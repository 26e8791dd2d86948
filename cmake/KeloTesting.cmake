# kelo_add_test(name SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable per area, run by CTest natively and (cross-compiled) under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR. Label "threads" marks the suites that start threads:
# the ThreadSanitizer configuration runs exactly those.
function(kelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} KELO::GTestMain)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE KELO_FIXTURES_DIR="${KELO_FIXTURES_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
