# Loading a stage-sized tiled map, and drawing its tile layers.
vornack_add_bench(tmx_bench ${CMAKE_CURRENT_LIST_DIR}/tmx/TMXLoadBench.cpp)
# Parsing the real stage maps against a bare pugixml load of the same files.
vornack_add_bench(tmx_stage_parse_bench ${CMAKE_CURRENT_LIST_DIR}/tmx/StageMapParseBench.cpp)
target_link_libraries(tmx_stage_parse_bench PRIVATE pugixml::pugixml)
