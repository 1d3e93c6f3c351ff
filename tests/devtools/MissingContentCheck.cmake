# An installed copy of the program whose content is missing says so and ends with status 1, rather than run
# on some other tree's content: installs the build tree under a scratch prefix, takes the content away and
# starts the program there.
# cmake -DBUILD=... -DPREFIX=... -P MissingContentCheck.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX}/share/quillamoor)
file(MAKE_DIRECTORY ${PREFIX}/home ${PREFIX}/run)
# A private runtime folder of its own: a shared one would meet another test's game holding the single-instance
# lock, and this program would end at once as a second copy.
file(CHMOD ${PREFIX}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QUILLAMOOR_DATA XDG_DATA_HOME=${PREFIX}/home
        XDG_RUNTIME_DIR=${PREFIX}/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${PREFIX}/bin/quillamoor
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "the program without its content ended with ${status}, not 1:\n${out}${err}")
endif()
string(FIND "${err}" "the game's content is missing: ${PREFIX}/share/quillamoor holds neither" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the program did not say that its content is missing:\n${err}")
endif()
