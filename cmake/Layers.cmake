# One target a layer, one test program a layer. Each takes the sources below its folder.
include(GoogleTest)

# Sets `result` to the sources below the current folder, less the sub-folders and files named after it.
function(plumara_sources result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    foreach(excluded ${ARGN})
        list(FILTER sources EXCLUDE REGEX "^${excluded}(/|$)")
    endforeach()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# plumara_add_layer(<name> [SHARED] [PUBLIC <library>...] [PRIVATE <library>...] [EXCLUDE <path>...])
#
# A SHARED layer exports its own symbols and hides those of the static layers inside it.
function(plumara_add_layer name)
    cmake_parse_arguments(ARG "SHARED" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    plumara_sources(sources ${ARG_EXCLUDE})
    if(ARG_SHARED)
        add_library(${name} SHARED ${sources})
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
        target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL)
    else()
        add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# plumara_add_module(<name> LAYER <layer> EXPORTS <version script> FOLDER <output folder> [PREFIX <file prefix>])
#
# A shared object for dlopen that holds all of a layer and exports only the names in the version script.
function(plumara_add_module name)
    cmake_parse_arguments(ARG "" "LAYER;EXPORTS;FOLDER;PREFIX" "" ${ARGN})
    cmake_path(ABSOLUTE_PATH ARG_EXPORTS)
    add_library(${name} MODULE $<TARGET_OBJECTS:${ARG_LAYER}>)
    target_link_libraries(${name} PRIVATE ${ARG_LAYER})
    target_link_options(${name} PRIVATE LINKER:--version-script=${ARG_EXPORTS})
    # clang's sanitizers live in the program, so that a module leaves their names for it to give.
    if(NOT PLUMARA_FUZZ)
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    set_target_properties(${name} PROPERTIES
        PREFIX "${ARG_PREFIX}" LIBRARY_OUTPUT_DIRECTORY ${ARG_FOLDER} LINK_DEPENDS ${ARG_EXPORTS} LINKER_LANGUAGE CXX)
endfunction()

# plumara_add_test_kit(<name> <library>...): fixtures and doubles that several test programs share.
function(plumara_add_test_kit name)
    plumara_add_layer(${name} PUBLIC ${ARGN} GTest::gmock)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# plumara_add_tests(<name> LIBRARIES <library>... [EXCLUDE <path>...] [DEPENDS <target>...] [TIMEOUT <seconds>]
#                   [READS_HDF5])
#
# TIMEOUT replaces the presets' limit for each test of the program. READS_HDF5 marks a program that reads damaged HDF5
# files: under the sanitizers it traces allocations with whole stacks, so that the narrow suppressions of
# tests/leaks.supp tell libhdf5's own leaks from those of what it allocated for us. The other programs trace them by
# frame pointers, which stop at the first frame inside the library, and tests/leaks-fast-unwind.supp hides every leak
# there.
function(plumara_add_tests name)
    cmake_parse_arguments(ARG "READS_HDF5" "TIMEOUT" "LIBRARIES;EXCLUDE;DEPENDS" ${ARGN})
    plumara_sources(sources ${ARG_EXCLUDE})
    add_executable(${name} ${sources})
    # Test bodies take far longer to optimise than to run.
    target_compile_options(${name} PRIVATE -O0)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} FoundationTestKit GTest::gmock_main)
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    set(properties ENVIRONMENT POCL_CACHE_DIR=${PROJECT_BINARY_DIR}/pocl-cache)
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_READS_HDF5 AND PLUMARA_SANITIZE)
        list(APPEND properties ENVIRONMENT_MODIFICATION
            "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/leaks.supp:print_suppressions=0:fast_unwind_on_malloc=0")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
