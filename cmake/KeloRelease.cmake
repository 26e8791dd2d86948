# The Win32 release: an optimised build (RelWithDebInfo by default) whose plugin module is
# stripped where it is linked, so the tests load exactly the file users get. Its debug
# information moves to MODULE.debug beside it, which the module's debug link names (with a
# checksum), for reading crash reports. tools/dist makes the release folder from it.
if(WIN32 AND NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
set(kelo_release_build_types Release RelWithDebInfo MinSizeRel)
set(KELO_RELEASE_BUILD FALSE)
if(WIN32 AND CMAKE_BUILD_TYPE IN_LIST kelo_release_build_types)
  set(KELO_RELEASE_BUILD TRUE)
endif()

# kelo_release_module(target): strips TARGET's file after every link, keeping its debug
# information in TARGET_FILE.debug. Nothing happens outside a Win32 release build.
function(kelo_release_module target)
  if(NOT KELO_RELEASE_BUILD)
    return()
  endif()
  set(name $<TARGET_FILE_NAME:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${name} ${name}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${name}.debug ${name}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping ${target}, its debug information into ${name}.debug")
endfunction()
