# What keeps a clean build short on a small machine: a fast linker and precompiled standard and GoogleTest headers.

# Linking the sanitized test programs and developer programs is a large share of a clean debug build. mold, then
# lld, links them in a fraction of the default linker's time; without either the default linker is used.
set(QUILLAMOOR_LINKER "auto" CACHE STRING "Linker for -fuse-ld: auto (mold, else lld, else the default), or a name")
if(QUILLAMOOR_LINKER STREQUAL "auto")
    include(CheckLinkerFlag)
    foreach(linker mold lld)
        check_linker_flag(CXX -fuse-ld=${linker} QUILLAMOOR_HAVE_LINKER_${linker})
        if(QUILLAMOOR_HAVE_LINKER_${linker})
            add_link_options(-fuse-ld=${linker})
            break()
        endif()
    endforeach()
elseif(NOT QUILLAMOOR_LINKER STREQUAL "default")
    add_link_options(-fuse-ld=${QUILLAMOOR_LINKER})
endif()

# Every object parses the same standard headers, and every test object GoogleTest and GoogleMock too: with g++ they
# are parsed once into a precompiled header that all targets with the common flags reuse. Off under ccache, which
# does not cache objects built with a precompiled header unless told to, and which already saves the repeated work;
# a build without them is also the one that notices a missing #include.
set(quillamoor_cached OFF)
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(quillamoor_cached ON)
endif()
set(quillamoor_pch_default OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT quillamoor_cached)
    set(quillamoor_pch_default ON)
endif()
option(QUILLAMOOR_PCH "Precompile the standard and GoogleTest headers (g++ only)" ${quillamoor_pch_default})

# Most of an object's compile time is parsing the headers it shares with its neighbours: compiled in batches of
# eight sources per object, each target parses them an eighth as often. Off under ccache, like the precompiled
# headers: there a change to one file would compile its whole batch again, and the cache already keeps the rest. A
# source with options of its own (FastSpans.cpp) is compiled alone either way.
set(quillamoor_unity_default ON)
if(quillamoor_cached)
    set(quillamoor_unity_default OFF)
endif()
option(QUILLAMOOR_UNITY "Compile each target's sources in batches of eight (unity build)" ${quillamoor_unity_default})
if(QUILLAMOOR_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

set(QUILLAMOOR_PCH_STD_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstring> <deque> <functional> <map>
    <memory> <mutex> <optional> <set> <string> <string_view> <utility> <vector>)

function(quillamoor_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        quillamoor_collect_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The compile options that the libraries target links (and what those pass on) bring to its compiles, sorted: a
# pkg-config module's -pthread, say. A precompiled header is only used by compiles with the flags it was built with.
function(quillamoor_linked_options target out)
    set(seen "")
    set(queue ${target})
    set(options "")
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        set(links "")
        if(current STREQUAL target)
            get_property(links TARGET ${current} PROPERTY LINK_LIBRARIES)
        else()
            get_property(interface_options TARGET ${current} PROPERTY INTERFACE_COMPILE_OPTIONS)
            list(APPEND options ${interface_options})
        endif()
        get_property(interface_links TARGET ${current} PROPERTY INTERFACE_LINK_LIBRARIES)
        list(APPEND queue ${links} ${interface_links})
    endwhile()
    list(REMOVE_DUPLICATES options)
    list(SORT options)
    set(${out} "${options}" PARENT_SCOPE)
endfunction()

# Test programs and their support code compile at -O0 in a debug build, still under the sanitizers: most of a test
# object's compile time is optimising the expanded assertion macros, while the code under test keeps its own flags.
# Every C++ target of the build also gets one of the two shared precompiled headers: the one with GoogleTest to the
# targets that link it (directly or through the test support), the standard one to the rest. A target built with
# flags of its own (without the sanitizers, say) keeps parsing its headers, since a precompiled header is only
# valid with the flags it was built with.
function(quillamoor_tune_targets)
    set(test_options $<$<CONFIG:Debug>:-O0>)
    set(stub ${PROJECT_BINARY_DIR}/pch/pch_stub.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled headers' own object.\n")
    add_library(quillamoor_pch_std OBJECT ${stub})
    get_property(common_options TARGET quillamoor_pch_std PROPERTY COMPILE_OPTIONS)
    set(with_gtest FALSE)
    if(TARGET GTest::gtest AND TARGET GTest::gmock)
        set(with_gtest TRUE)
        add_library(quillamoor_pch_test OBJECT ${stub})
        target_link_libraries(quillamoor_pch_test PRIVATE GTest::gtest GTest::gmock)
        target_compile_options(quillamoor_pch_test PRIVATE ${test_options})
    endif()
    if(QUILLAMOOR_PCH)
        target_precompile_headers(quillamoor_pch_std PRIVATE ${QUILLAMOOR_PCH_STD_HEADERS})
        if(with_gtest)
            target_precompile_headers(quillamoor_pch_test PRIVATE
                <gmock/gmock.h> <gtest/gtest.h> ${QUILLAMOOR_PCH_STD_HEADERS})
        endif()
    endif()

    quillamoor_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_property(type TARGET ${target} PROPERTY TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           OR target MATCHES "^quillamoor_pch_")
            continue()
        endif()
        get_property(options TARGET ${target} PROPERTY COMPILE_OPTIONS)
        get_property(own_headers TARGET ${target} PROPERTY PRECOMPILE_HEADERS)
        if(NOT "${options}" STREQUAL "${common_options}" OR own_headers)
            continue()
        endif()
        get_property(links TARGET ${target} PROPERTY LINK_LIBRARIES)
        if(with_gtest AND links MATCHES "(GTest::|test_support)")
            target_compile_options(${target} PRIVATE ${test_options})
            set(donor quillamoor_pch_test)
        else()
            set(donor quillamoor_pch_std)
        endif()
        quillamoor_linked_options(${target} linked_options)
        quillamoor_linked_options(${donor} donor_options)
        if(QUILLAMOOR_PCH AND linked_options STREQUAL donor_options)
            target_precompile_headers(${target} REUSE_FROM ${donor})
        endif()
    endforeach()
endfunction()
