# The real program against hostile asset folders, stores and scripts: FIFOs, links out of the
# roots, other formats named as pictures, and files at the size limits, each run killed when it
# hangs and measured for its peak memory.
vornack_add_test(hostile_program_tests ${CMAKE_CURRENT_LIST_DIR}/hostile/hostile_program_test.cpp)
vornack_target_command(vornack_command vornack)
target_compile_definitions(hostile_program_tests PRIVATE VORNACK_PROGRAM="${vornack_command}")
target_link_libraries(hostile_program_tests PRIVATE SDL2::SDL2 SDL2_image::SDL2_image ZLIB::ZLIB)
add_dependencies(hostile_program_tests vornack)
