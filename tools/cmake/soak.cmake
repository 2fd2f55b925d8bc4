# vornack-soak: the real game played headless for many runs with random input (scripts/soak.sh).
add_executable(vornack-soak ${CMAKE_CURRENT_SOURCE_DIR}/soak/SoakMain.cpp)
target_link_libraries(vornack-soak PRIVATE vornack_gameworld)
target_compile_options(vornack-soak PRIVATE ${VORNACK_WARNINGS})
