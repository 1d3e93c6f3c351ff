# Runs contentlint on a content root and checks its exit status and, when EXPECTED names a file,
# that every line of that file appears in what it printed:
# cmake -DTOOL=... -DROOT=... -DSTATUS=... [-DEXPECTED=...] [-DSAF=... -DWORK=...] -P ContentLintCheck.cmake
# With SAF and WORK the root is first packed into WORK/Quillamoor.saf and checked from the archive.

set(arguments --root ${ROOT})
if(SAF)
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK})
    execute_process(COMMAND ${SAF} pack ${ROOT} ${WORK}/Quillamoor.saf RESULT_VARIABLE packed ERROR_VARIABLE err)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "saf pack ${ROOT} failed: ${err}")
    endif()
    set(arguments --root ${WORK} --archive Quillamoor.saf)
endif()
execute_process(COMMAND ${TOOL} ${arguments} RESULT_VARIABLE actual OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT actual STREQUAL STATUS)
    message(FATAL_ERROR "contentlint exited with ${actual}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(EXPECTED)
    file(STRINGS ${EXPECTED} lines)
    foreach(line IN LISTS lines)
        string(FIND "${out}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "expected the finding\n${line}\nin:\n${out}")
        endif()
    endforeach()
endif()
