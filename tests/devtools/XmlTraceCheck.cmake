# Runs a developer tool (xmltrace, datadump) on one name and compares its exit status and one of its
# outputs with an expected file:
# cmake -DTOOL=... -DROOT=... [-DOPTION=...] -DNAME=... -DSTATUS=... -DSTREAM=stdout|stderr -DEXPECTED=...
#       -P XmlTraceCheck.cmake
execute_process(COMMAND ${TOOL} --root ${ROOT} ${OPTION} ${NAME}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "${TOOL} exited with ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(STREAM STREQUAL "stderr")
    set(actual "${err}")
else()
    set(actual "${out}")
endif()
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${TOOL} ${STREAM} differs from ${EXPECTED}\nactual:\n${actual}\nexpected:\n${expected}")
endif()
