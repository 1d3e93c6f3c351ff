# Runs layoutview on a layout under a content root and compares its picture byte for byte with the
# expected PNG; on a difference the picture it drew stays in WORK.
# cmake -DTOOL=... -DROOT=... -DLAYOUT=... -DTHEME=... -DWORK=... -DSHOT=... [-DEVENTS=... -DTIME=...] [-DDAMAGED=...]
#     -P LayoutViewCheck.cmake
# Without EVENTS the layout is drawn after half a second; with them, after TIME seconds of the timed input.
# With -DDAMAGED=PICTURE (a file under ROOT) the layout is drawn from a copy of the root in which that picture is cut
# short: layoutview fails, and says which picture and what is wrong with it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(DEFINED DAMAGED)
    file(COPY ${ROOT}/ DESTINATION ${WORK}/root)
    execute_process(COMMAND truncate -s 100 ${WORK}/root/${DAMAGED} RESULT_VARIABLE cut)
    if(NOT cut EQUAL 0)
        message(FATAL_ERROR "cannot truncate ${DAMAGED}")
    endif()
    execute_process(COMMAND ${TOOL} --root ${WORK}/root ${LAYOUT} --theme ${THEME} --out ${WORK}/shot.png
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(FIND "${err}" "PNG: unexpected end of file (at byte 100)\nImage File: ${DAMAGED}\n" at)
    if(NOT status EQUAL 1 OR at EQUAL -1)
        message(FATAL_ERROR "${TOOL} exited with ${status} without naming ${DAMAGED} and its fault:\n${err}")
    endif()
    return()
endif()
set(run --time 0.5)
if(DEFINED EVENTS)
    set(run --events ${EVENTS} --time ${TIME})
endif()
execute_process(COMMAND ${TOOL} --root ${ROOT} ${LAYOUT} --theme ${THEME} --detail 1 ${run} --out ${WORK}/shot.png
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} exited with ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/shot.png ${SHOT} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${WORK}/shot.png differs from ${SHOT}")
endif()
