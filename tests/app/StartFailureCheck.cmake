# The program on content that fails as it loads: it says so once and ends with status 255 (a fatal report's),
# rather than run on without its title and menu, and its way out touches nothing it has freed, which the sanitizers of
# a debug build would report (and end with their own status). The content is a copy of the built one, damaged one way:
# cmake -DGAME=... -DCONTENT=... -DWORK=... -DCASE=empty|truncated_picture|missing_picture|missing_layout|missing_class
#       -P StartFailureCheck.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/content ${WORK}/home ${WORK}/run)
# A private runtime folder of its own: a shared one would meet another test's game holding the single-instance
# lock, and this program would end at once as a second copy.
file(CHMOD ${WORK}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(CASE STREQUAL "empty")
    set(expected "COULD NOT OPEN DATA FILE \"config/datasets.xml\" IN THE CONTENT ROOT ${WORK}/content")
else()
    file(COPY ${CONTENT}/ DESTINATION ${WORK}/content)
    if(CASE STREQUAL "truncated_picture")
        execute_process(COMMAND truncate -s 200 ${WORK}/content/res/images/ui/button_up.png RESULT_VARIABLE cut)
        if(NOT cut EQUAL 0)
            message(FATAL_ERROR "cannot truncate the picture")
        endif()
        set(expected "PNG: unexpected end of file")
    elseif(CASE STREQUAL "missing_picture")
        file(READ ${WORK}/content/config/base/theme.xml theme)
        string(REPLACE "title/background.png" "title/nothere.png" theme "${theme}")
        file(WRITE ${WORK}/content/config/base/theme.xml "${theme}")
        set(expected "COULDN'T LOAD SURFACE \"titlebg\"")
    elseif(CASE STREQUAL "missing_layout")
        # Without it the title's Options would open an empty screen that nothing closes.
        file(REMOVE ${WORK}/content/config/screens/menus/options.xml)
        set(expected "APPLICATION \"std\", KEY \"optionsmenulayout\": COULD NOT LOAD THE LAYOUT \"config/screens/menus/options.xml\"")
    elseif(CASE STREQUAL "missing_class")
        # Met only once the title is built, its sounds loaded and the theme's sound pools holding their handles.
        set(tables ${WORK}/content/config/base/highscores.xml)
        file(READ ${tables} text)
        string(REPLACE "<highscorescreen name=\"untimed\"" "<highscorescreen name=\"untilled\"" renamed "${text}")
        if(renamed STREQUAL text)
            message(FATAL_ERROR "the untimed table's class is not where this check looks for it in ${tables}")
        endif()
        file(WRITE ${tables} "${renamed}")
        set(expected "COULD NOT LOAD REQUESTED ITEM \"highscorescreenclass / untimed\"")
    else()
        message(FATAL_ERROR "unknown case ${CASE}")
    endif()
endif()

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
