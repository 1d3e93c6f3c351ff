# The sanitizers' defaults that every sanitized program carries (SanitizerDefaults.c), so that they hold when a
# program is run by hand and when the build lists a test program's tests, not only under ctest.
function(quillamoor_add_sanitizer_defaults)
    add_library(quillamoor_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.c)
    # Not instrumented itself, so that the programs the build runs unsanitized (assetgen) link it too.
    target_compile_options(quillamoor_sanitizer_defaults PRIVATE -fno-sanitize=all)
    quillamoor_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_property(type TARGET ${target} PROPERTY TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE $<TARGET_OBJECTS:quillamoor_sanitizer_defaults>)
        endif()
    endforeach()
endfunction()
