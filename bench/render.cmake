# Drawing benchmarks: sprites off-screen against bare SDL, and our own cost on a null backend.
vornack_add_bench(render_bench ${CMAKE_CURRENT_LIST_DIR}/render/SpriteDrawBench.cpp)
target_link_libraries(render_bench PRIVATE SDL2::SDL2)
