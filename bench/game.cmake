# The real game: a frame of a run in each stage against bare SDL_RenderGeometry of the same quads,
# stage creation, a simulation-only clearing run of stage 3, start-up and peak memory.
set(VORNACK_PLAYTEST_DIR "${PROJECT_SOURCE_DIR}/tests/playtest")
vornack_add_bench(game_frame_bench
  ${CMAKE_CURRENT_LIST_DIR}/game/GameBenchWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/RunFrameBench.cpp
)
target_link_libraries(game_frame_bench PRIVATE SDL2::SDL2)
vornack_add_bench(game_clearing_bench
  ${CMAKE_CURRENT_LIST_DIR}/game/GameBenchWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/ClearingRunBench.cpp
)
target_link_libraries(game_clearing_bench PRIVATE SDL2::SDL2)
target_compile_definitions(game_clearing_bench PRIVATE VORNACK_PLAYTEST_DIR="${VORNACK_PLAYTEST_DIR}")
# The floor for start-up: only SDL, SDL_image, SDL_ttf and zlib, none of our code.
add_executable(game_bare_startup ${CMAKE_CURRENT_LIST_DIR}/game/BareStartup.cpp)
target_link_libraries(game_bare_startup PRIVATE SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf ZLIB::ZLIB)
vornack_add_bench(game_startup_bench ${CMAKE_CURRENT_LIST_DIR}/game/StartupBench.cpp)
target_compile_definitions(game_startup_bench PRIVATE VORNACK_PROGRAM="$<TARGET_FILE:vornack>"
  VORNACK_BARE_STARTUP="$<TARGET_FILE:game_bare_startup>" VORNACK_PLAYTEST_DIR="${VORNACK_PLAYTEST_DIR}")
add_dependencies(game_startup_bench vornack game_bare_startup)
# Frame times of whole clearing runs and their result screens in a real window (under xvfb-run).
vornack_add_bench(game_window_frame_bench
  ${CMAKE_CURRENT_LIST_DIR}/game/ProcessTimes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/WindowFrameBench.cpp
)
target_compile_definitions(game_window_frame_bench PRIVATE VORNACK_PLAYTEST_DIR="${VORNACK_PLAYTEST_DIR}")
