# Cross build for 32-bit Windows with Debian's mingw-w64 (i686). The posix-thread variant is
# required: the win32-thread variant of GCC 12 has no std::mutex or std::thread.
# Tests run under Wine through the emulator wrapper (a Wine prefix inside the build folder).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${KELO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${KELO_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL      ${KELO_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP      ${KELO_MINGW_PREFIX}-objdump)
set(CMAKE_OBJCOPY      ${KELO_MINGW_PREFIX}-objcopy)
set(CMAKE_STRIP        ${KELO_MINGW_PREFIX}-strip)
set(CMAKE_AR           ${KELO_MINGW_PREFIX}-ar)
set(CMAKE_RANLIB       ${KELO_MINGW_PREFIX}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${KELO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every cross-built program that CTest (or add_custom_command) runs goes through Wine.
set(KELO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KELO_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELO_WINE_RUN} ${KELO_WINE_PREFIX})
