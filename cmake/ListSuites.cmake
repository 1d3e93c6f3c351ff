# Run after a test program links: writes one ctest entry per GoogleTest suite of the program into CTEST_FILE.
# Arguments: PROGRAM (the test program), PREFIX (of each entry's name: two programs may hold suites of one name),
# CTEST_FILE (the list to write), TIMEOUT (seconds the listing may take).
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    TIMEOUT ${TIMEOUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${output}${errors}")
endif()

# A suite's line names it with a trailing dot, followed by a comment for typed suites ("Fmt/0.  # TypeParam = int");
# its cases follow, indented. A suite of a parameterised test is listed under its instantiation's prefix.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(script "")
set(names "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        set(name "${PREFIX}${suite}")
        string(APPEND script "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
        if(suite MATCHES "(^|/)DISABLED_")
            string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
        list(APPEND names "${name}")
    endif()
endforeach()
string(APPEND script "set(quillamoor_suites [==[${names}]==])\n")
file(WRITE "${CTEST_FILE}" "${script}")
