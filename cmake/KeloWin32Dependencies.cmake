# Third-party libraries of the Win32 build, compiled here from Debian's sources and linked
# statically (nothing third-party is committed; scripts/install-deps.sh fetches the sources):
#   SQLite   .thirdparty/sqlite3-amalgamation/ (sqlite3.c made from Debian's sqlite3 source tree)
#   pugixml  .thirdparty/pugixml/src/
#   GTest    /usr/src/googletest (Debian's googletest package)
set(KELO_THIRDPARTY_DIR "${CMAKE_SOURCE_DIR}/.thirdparty" CACHE PATH "Unpacked third-party sources")
set(KELO_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")

function(kelo_require_sources what)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${what}: ${file} is missing; run scripts/install-deps.sh")
    endif()
  endforeach()
endfunction()

# Third-party code is built as it comes: our warnings are not its concern.
function(kelo_third_party target)
  target_compile_options(${target} PRIVATE -w)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET default CXX_VISIBILITY_PRESET default
                                             KELO_THIRD_PARTY TRUE)
endfunction()

# SQLite: thread-safe (serialized) and otherwise the default build, so double-quoted string
# literals are still accepted.
set(kelo_sqlite_dir ${KELO_THIRDPARTY_DIR}/sqlite3-amalgamation)
kelo_require_sources(SQLite ${kelo_sqlite_dir}/sqlite3.c ${kelo_sqlite_dir}/sqlite3.h)
add_library(kelo_sqlite3 STATIC ${kelo_sqlite_dir}/sqlite3.c)
target_include_directories(kelo_sqlite3 SYSTEM PUBLIC ${kelo_sqlite_dir})
target_compile_definitions(kelo_sqlite3 PRIVATE SQLITE_THREADSAFE=1)
kelo_third_party(kelo_sqlite3)
add_library(KELO::SQLite3 ALIAS kelo_sqlite3)

set(kelo_pugixml_dir ${KELO_THIRDPARTY_DIR}/pugixml/src)
kelo_require_sources(pugixml ${kelo_pugixml_dir}/pugixml.cpp ${kelo_pugixml_dir}/pugixml.hpp)
add_library(kelo_pugixml STATIC ${kelo_pugixml_dir}/pugixml.cpp)
target_include_directories(kelo_pugixml SYSTEM PUBLIC ${kelo_pugixml_dir})
kelo_third_party(kelo_pugixml)
add_library(KELO::PugiXML ALIAS kelo_pugixml)

# GoogleTest and GoogleMock from their single-file sources (gtest-all.cc, gmock-all.cc).
set(kelo_gtest_dir ${KELO_GOOGLETEST_DIR}/googletest)
set(kelo_gmock_dir ${KELO_GOOGLETEST_DIR}/googlemock)
kelo_require_sources(GoogleTest ${kelo_gtest_dir}/src/gtest-all.cc ${kelo_gmock_dir}/src/gmock-all.cc
  ${kelo_gtest_dir}/src/gtest_main.cc)
add_library(kelo_gtest STATIC ${kelo_gtest_dir}/src/gtest-all.cc ${kelo_gmock_dir}/src/gmock-all.cc)
target_include_directories(kelo_gtest SYSTEM PUBLIC ${kelo_gtest_dir}/include ${kelo_gmock_dir}/include)
target_include_directories(kelo_gtest PRIVATE ${kelo_gtest_dir} ${kelo_gmock_dir})
kelo_third_party(kelo_gtest)
add_library(KELO::GTest ALIAS kelo_gtest)
add_library(kelo_gtest_main STATIC ${kelo_gtest_dir}/src/gtest_main.cc)
target_link_libraries(kelo_gtest_main PUBLIC kelo_gtest)
kelo_third_party(kelo_gtest_main)
add_library(KELO::GTestMain ALIAS kelo_gtest_main)
