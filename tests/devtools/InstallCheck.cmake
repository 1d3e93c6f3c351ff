# Installs the build tree under a scratch prefix and checks that the program and its content land
# where the program looks for them (the content folder beside bin/, as share/quillamoor):
# cmake -DBUILD=... -DPREFIX=... -P InstallCheck.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
if(NOT EXISTS ${PREFIX}/bin/quillamoor OR IS_DIRECTORY ${PREFIX}/bin/quillamoor)
    message(FATAL_ERROR "the program was not installed as ${PREFIX}/bin/quillamoor")
endif()
if(NOT IS_DIRECTORY ${PREFIX}/share/quillamoor)
    message(FATAL_ERROR "the content folder ${PREFIX}/share/quillamoor was not installed")
endif()
# Whatever the build assembled is installed, file for file.
file(GLOB_RECURSE built RELATIVE ${BUILD}/content ${BUILD}/content/*)
foreach(file IN LISTS built)
    if(NOT EXISTS ${PREFIX}/share/quillamoor/${file})
        message(FATAL_ERROR "${file} of the built content was not installed")
    endif()
endforeach()
