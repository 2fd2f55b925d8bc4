# Loading a stage-sized tiled map, and drawing its tile layers.
vornack_add_bench(tmx_bench ${CMAKE_CURRENT_LIST_DIR}/tmx/TMXLoadBench.cpp)
