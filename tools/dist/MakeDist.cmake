# Makes the release folder and its zip:
#   cmake -DMODULE=bin/kelo_cdda.dll -DNOTE=INSTALL.txt.in -DVERSION=x.y.z -DDIST=dir
#         -DZIP=name.zip -DFOLDER=name -P MakeDist.cmake
# DIST gets the module, its debug file (MODULE.debug), the note (with the version filled in and
# Windows line ends) and SHA256SUMS over those three, as sha256sum -c reads it. The zip holds
# DIST's files in one folder, FOLDER, so it unpacks into a folder of its own; SHA256SUMS beside the
# zip holds its checksum, so it can be checked before it is unpacked.
foreach(argument MODULE NOTE VERSION DIST ZIP FOLDER)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "MakeDist.cmake needs -D${argument}=...")
  endif()
endforeach()

get_filename_component(module_name ${MODULE} NAME)
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
file(COPY ${MODULE} ${MODULE}.debug DESTINATION ${DIST})
configure_file(${NOTE} ${DIST}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)

set(sums "")
foreach(name ${module_name} ${module_name}.debug INSTALL.txt)
  file(SHA256 ${DIST}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")

set(stage ${ZIP}.stage)
file(REMOVE_RECURSE ${stage} ${ZIP})
file(COPY ${DIST}/ DESTINATION ${stage}/${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip -- ${FOLDER}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
file(REMOVE_RECURSE ${stage})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot make ${ZIP}")
endif()
get_filename_component(zip_folder ${ZIP} DIRECTORY)
get_filename_component(zip_name ${ZIP} NAME)
file(SHA256 ${ZIP} hash)
file(WRITE ${zip_folder}/SHA256SUMS "${hash}  ${zip_name}\n")
