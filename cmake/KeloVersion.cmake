# The plugin's version lives in one place, the project() line; everything that shows it (the
# DLL's version resource, kelo-host --version, the release zip's name) reads it from the
# header generated here.
set(KELO_CDDA_MAKER "The KELO CDDA developers")
set(KELO_CDDA_COPYRIGHT_YEARS "2026")
configure_file(${CMAKE_CURRENT_LIST_DIR}/KeloVersion.h.in ${CMAKE_BINARY_DIR}/generated/KeloVersion.h @ONLY)
add_library(kelo_version INTERFACE)
target_include_directories(kelo_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# kelo_version_resource(target file.rc): compiles a version resource into TARGET. The resource
# compiler records no header dependencies, so the generated header is named as one: a new
# version rebuilds the resource.
function(kelo_version_resource target resource)
  target_sources(${target} PRIVATE ${resource})
  target_link_libraries(${target} PRIVATE kelo_version)
  set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/KeloVersion.h)
endfunction()
