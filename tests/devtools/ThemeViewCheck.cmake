# Runs themeview on a theme under a content root and compares its listing and its contact sheet
# (byte for byte) with expected files; on a difference the sheet it drew stays in WORK.
# cmake -DTOOL=... -DROOT=... -DTHEME=... -DWORK=... -DCELLS=... -DSHEET=... -P ThemeViewCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} --root ${ROOT} ${THEME} --out ${WORK}/sheet.png
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} exited with ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ ${CELLS} expected)
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "listing differs from ${CELLS}\nactual:\n${out}\nexpected:\n${expected}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/sheet.png ${SHEET} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${WORK}/sheet.png differs from ${SHEET}")
endif()
