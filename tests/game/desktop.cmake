# The desktop program harness: its options, script and trace handling, and runs of the real
# vornack program (against hostile assets, stores and scripts, and damaged stores too).
vornack_add_test(game_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/desktop/ProgramUnitsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/DesktopTest.cpp
)

vornack_target_command(vornack_command vornack)

# Runs of the real program binary. The real-window runs (an X server, Mesa's software GL and
# XTEST input) are left out of a cross build: under emulation the window loop is far too slow to
# answer the input in time, and the window code is the same on every CPU.
set(program_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/desktop/ProgramRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/ProgramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/PracticeProgramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/OptionsProgramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/GhostProgramTest.cpp)
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Real-window program tests skipped: not run under emulation")
else()
  list(APPEND program_test_sources ${CMAKE_CURRENT_LIST_DIR}/desktop/WindowTest.cpp)
endif()
vornack_add_test(program_tests ${program_test_sources})
target_compile_definitions(program_tests PRIVATE VORNACK_PROGRAM="${vornack_command}"
  VORNACK_VERSION="${PROJECT_VERSION}")
add_dependencies(program_tests vornack)

# A helper that clicks a window under a virtual display, for the window-mode test.
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(vornack_xclick ${CMAKE_CURRENT_LIST_DIR}/desktop/XClick.cpp)
  target_include_directories(vornack_xclick PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(vornack_xclick PRIVATE ${X11_LIBRARIES} ${CMAKE_DL_LIBS})
  target_compile_options(vornack_xclick PRIVATE ${VORNACK_WARNINGS})
  vornack_target_command(xclick_command vornack_xclick)
  target_compile_definitions(program_tests PRIVATE VORNACK_XCLICK="${xclick_command}")
  add_dependencies(program_tests vornack_xclick)
endif()

# The real program against hostile asset folders, stores and scripts: FIFOs, links out of the
# roots, other formats named as pictures, and files at the size limits, each run killed when it
# hangs and measured for its peak memory.
vornack_add_test(hostile_program_tests ${CMAKE_CURRENT_LIST_DIR}/desktop/HostileProgramTest.cpp)
target_compile_definitions(hostile_program_tests PRIVATE VORNACK_PROGRAM="${vornack_command}")
target_link_libraries(hostile_program_tests PRIVATE SDL2::SDL2 SDL2_image::SDL2_image ZLIB::ZLIB)
add_dependencies(hostile_program_tests vornack)

# The real program against a truncated, zero-filled, locked or read-only saved store.
vornack_add_test(store_faults_tests ${CMAKE_CURRENT_LIST_DIR}/desktop/StoreFaultsTest.cpp)
target_link_libraries(store_faults_tests PRIVATE SQLite::SQLite3)
target_compile_definitions(store_faults_tests PRIVATE VORNACK_PROGRAM="${vornack_command}")
add_dependencies(store_faults_tests vornack)
