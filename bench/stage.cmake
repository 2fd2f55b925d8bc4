# The stage layer: building a ten-section stage, and one frame of its step with the collision pass.
vornack_add_bench(stage_bench ${CMAKE_CURRENT_LIST_DIR}/stage/StageBench.cpp)
