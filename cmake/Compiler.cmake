# Settings that every target shares.
option(PLUMARA_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
option(PLUMARA_FUZZ "Build the fuzzing harnesses, with clang's coverage and the sanitizers" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(PLUMARA_PLUGINS_DIR ${PROJECT_BINARY_DIR}/plugins)

# Without contraction, results do not depend on whether the processor can fuse a multiply with an add.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-math-errno)

# __FILE__ starts below src/, whether the compiler is given absolute paths or the cache's relative ones.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/= -fmacro-prefix-map=../../src/=)

if(PLUMARA_SANITIZE OR PLUMARA_FUZZ)
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
endif()

# Everything is instrumented for coverage; only the harnesses link libFuzzer itself, which brings its own main.
if(PLUMARA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzzing harnesses need clang and its libFuzzer")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Paths are made relative to the checkout, so that checkouts share one cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()
