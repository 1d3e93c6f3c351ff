# Runs levelview on the fixture board before and after its click script and compares both pictures byte for byte
# with the expected PNGs, and its dump with the expected dump; on a difference the output stays in WORK.
# cmake -DTOOL=... -DROOT=... -DWORK=... -P LevelViewCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} --root ${ROOT} fixturelevel --set baseset --theme theme.xml --out ${WORK}/before.png
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} exited with ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
execute_process(COMMAND ${TOOL} --root ${ROOT} fixturelevel --set baseset --theme theme.xml --clicks ${ROOT}/clicks.txt --time 1.2
    --dump ${WORK}/dump.txt --out ${WORK}/after.png
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} exited with ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
foreach(pair "before.png;expected/before.png" "after.png;expected/after.png" "dump.txt;expected/clicks.txt")
    list(GET pair 0 actual)
    list(GET pair 1 expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${actual} ${ROOT}/${expected}
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${WORK}/${actual} differs from ${ROOT}/${expected}")
    endif()
endforeach()
