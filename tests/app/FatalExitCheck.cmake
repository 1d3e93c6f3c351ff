# The program on content that names a class it does not hold, found only once the title is built (its sounds loaded,
# the theme's sound pools holding their handles): the fatal report ends the program with status 255, said once, and the
# way out touches nothing it has freed, which the sanitizers of a debug build would report (and end with their own
# status). The content is a copy of the built one with the untimed high-score table's class renamed.
# cmake -DGAME=... -DCONTENT=... -DWORK=... -P FatalExitCheck.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/content ${WORK}/home ${WORK}/run)
# A private runtime folder: a shared one would meet another test's game holding the single-instance lock.
file(CHMOD ${WORK}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY ${CONTENT}/ DESTINATION ${WORK}/content)
set(tables ${WORK}/content/config/base/highscores.xml)
file(READ ${tables} text)
string(REPLACE "<highscorescreen name=\"untimed\"" "<highscorescreen name=\"untilled\"" renamed "${text}")
if(renamed STREQUAL text)
    message(FATAL_ERROR "the untimed table's class is not where this check looks for it in ${tables}")
endif()
file(WRITE ${tables} "${renamed}")
set(expected "COULD NOT LOAD REQUESTED ITEM \"highscorescreenclass / untimed\"")

execute_process(COMMAND ${CMAKE_COMMAND} -E env QUILLAMOOR_DATA=${WORK}/content XDG_DATA_HOME=${WORK}/home
        XDG_RUNTIME_DIR=${WORK}/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLAMOOR_NO_MESSAGE_BOXES=1 ${GAME}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
foreach(report "AddressSanitizer" "LeakSanitizer" "runtime error:")
    string(FIND "${err}" "${report}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the way out was reported by the sanitizers:\n${err}")
    endif()
endforeach()
if(NOT status EQUAL 255)
    message(FATAL_ERROR "the program ended with ${status}, not 255:\n${out}${err}")
endif()
string(FIND "${err}" "${expected}" first)
string(FIND "${err}" "${expected}" last REVERSE)
if(first EQUAL -1)
    message(FATAL_ERROR "standard error does not say \"${expected}\":\n${err}")
endif()
if(NOT first EQUAL last)
    message(FATAL_ERROR "standard error says \"${expected}\" more than once:\n${err}")
endif()
