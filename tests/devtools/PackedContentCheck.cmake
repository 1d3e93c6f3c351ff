# Packs a content root into WORK/Quillamoor.saf, the name the game looks for, and runs a tool on
# the archive alone; its standard output must equal EXPECTED:
# cmake -DSAF=... -DTOOL=... -DROOT=... -DWORK=... -DNAME=... -DEXPECTED=... -P PackedContentCheck.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SAF} pack ${ROOT} ${WORK}/Quillamoor.saf RESULT_VARIABLE packed ERROR_VARIABLE err)
if(NOT packed EQUAL 0)
    message(FATAL_ERROR "saf pack ${ROOT} failed: ${err}")
endif()
execute_process(COMMAND ${TOOL} --root ${WORK} --archive Quillamoor.saf ${NAME}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} on the archive exited with ${status}\n${out}\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "from the archive:\n${out}\nexpected, as from the folder:\n${expected}")
endif()
