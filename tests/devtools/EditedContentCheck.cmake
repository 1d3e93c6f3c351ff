# Copies the built content to WORK and writes into the copy numbers the game takes as they come: the star glob takes
# two billion stars an attack, the frenzy meter has 150 slots (more than its layout holds) and asks for 200 to start,
# and every building has a nameless tier with a rank that names a component it does not describe. Then levelcheck
# plays LEVELS on the copy: each must load and be won, as on the shipped content.
# cmake -DTOOL=... -DROOT=... -DWORK=... "-DLEVELS=a;b" -P EditedContentCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${ROOT}/ DESTINATION ${WORK})

# Replaces what the regular expression matches in the copy's file; a file where it matches nothing fails the check,
# so that a change of the content cannot leave the copy unedited.
function(edit file pattern replacement)
    file(READ ${WORK}/${file} text)
    string(REGEX REPLACE "${pattern}" "${replacement}" edited "${text}")
    if(edited STREQUAL text)
        message(FATAL_ERROR "${file}: nothing matches ${pattern}")
    endif()
    file(WRITE ${WORK}/${file} "${edited}")
endfunction()

edit(config/level/tricksters.xml "(<cellclass name=\"starglob\")" "\\1 eatnumstars=\"2000000000\"")
edit(config/level/hud.xml "(<clickfrenzymeter [^>]*) numstars=\"[0-9]+\"" "\\1 numstars=\"150\"")
edit(config/level/hud.xml "(<clickfrenzymeter [^>]*) minstarstoactivate=\"[0-9]+\"" "\\1 minstarstoactivate=\"200\"")
set(nameless "<tier><rank name=\"copper\" worldpoints=\"999\" maincomponents=\"nothing\"/></tier>")
edit(config/level/levels.xml "(<buildingscript [^>]*>)" "\\1${nameless}")
edit(config/story/buildings.xml "(<buildingscript [^>]*>)" "\\1${nameless}")

execute_process(COMMAND ${TOOL} --root ${WORK} ${LEVELS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "levelcheck exited with ${status} on the edited copy\nstdout:\n${out}\nstderr:\n${err}")
endif()
message(STATUS "${out}")
