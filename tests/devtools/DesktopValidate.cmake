# Installs the build tree under a scratch prefix and runs the desktop's own checkers on what a desktop reads:
# desktop-file-validate on the desktop entry, appstreamcli on the AppStream metadata. Says "skipped" (which
# the test counts as skipped) where the checkers are not installed; scripts/setup-deps installs them.
# cmake -DBUILD=... -DPREFIX=... -DAPP_ID=... -P DesktopValidate.cmake
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    message("desktop check skipped: desktop-file-validate or appstreamcli is not installed")
    return()
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate finds fault with the desktop entry:\n${out}${err}")
endif()
# Offline: the check must not depend on the network.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli finds fault with the metadata:\n${out}${err}")
endif()
