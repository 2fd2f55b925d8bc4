# Compiler flags for a fuzzing build (VORNACK_FUZZ=ON), included before the engine and the game
# so that they are instrumented like the harnesses: coverage for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, every UB report fatal. Sets VORNACK_FUZZ_ENABLED.
set(VORNACK_FUZZ_ENABLED OFF)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "VORNACK_FUZZ needs clang (CC=clang CXX=clang++); the fuzz harnesses are not built")
  return()
endif()
set(VORNACK_FUZZ_ENABLED ON)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
# GCC's spelling; clang would warn about it on every file.
list(REMOVE_ITEM VORNACK_WARNINGS -Wshadow=local)
list(APPEND VORNACK_WARNINGS -Wshadow-uncaptured-local)
