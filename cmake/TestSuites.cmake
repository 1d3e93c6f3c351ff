# One ctest entry per GoogleTest suite of a test program, rather than per case: a sanitized program's start (mapping
# its shadow memory, loading its debug information) costs more processor time than most cases, and the cases of a
# suite share their fixtures anyway. An entry is named program:Suite (engine_tests:PathTest); a failing entry's
# output names the failing cases, and one case alone runs with the program's --gtest_filter=Suite.Case.
set(QUILLAMOOR_LIST_SUITES ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)

# quillamoor_add_suites(target [LABELS label...] [TIMEOUT seconds]): registers target's suites with the labels, once
# the program is built. TIMEOUT bounds the listing of the cases at build time (60 s by default).
function(quillamoor_add_suites target)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DPREFIX=${target}: -DCTEST_FILE=${ctest_file}
            -DTIMEOUT=${ARG_TIMEOUT} -P ${QUILLAMOOR_LIST_SUITES}
        BYPRODUCTS ${ctest_file}
        VERBATIM)
    file(WRITE ${include_file}
        "if(EXISTS [==[${ctest_file}]==])\n"
        "    include([==[${ctest_file}]==])\n"
        "    if(quillamoor_suites)\n"
        "        set_tests_properties(\${quillamoor_suites} PROPERTIES LABELS [==[${ARG_LABELS}]==])\n"
        "    endif()\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# quillamoor_suites_timeout(target regex seconds): the suites of target (registered above, in the same folder) whose
# entry names match regex get their own limit in place of the preset's: the suites that play whole games many times
# over, which a slow or busy machine takes minutes for.
function(quillamoor_suites_timeout target regex seconds)
    file(APPEND ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake
        "foreach(suite IN LISTS quillamoor_suites)\n"
        "    if(suite MATCHES [==[${regex}]==])\n"
        "        set_tests_properties(\${suite} PROPERTIES TIMEOUT ${seconds})\n"
        "    endif()\n"
        "endforeach()\n")
endfunction()
