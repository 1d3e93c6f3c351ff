# Runs levelview on a level of the shipped content with its click script and compares the picture byte for byte with
# the expected PNG; on a difference the picture it drew stays in WORK. Taken again whenever the level or its art
# changes.
# cmake -DTOOL=... -DROOT=... -DLEVEL=... -DCLICKS=... -DTIME=... -DWORK=... -DSHOT=... -P ShippedLevelCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The tool's own defaults: the game's data set and theme.
execute_process(COMMAND ${TOOL} --root ${ROOT} ${LEVEL} --clicks ${CLICKS} --time ${TIME} --out ${WORK}/shot.png
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} exited with ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/shot.png ${SHOT} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${WORK}/shot.png differs from ${SHOT}")
endif()
