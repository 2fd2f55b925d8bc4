# The play scene: building it, one frame of a running run with its display, and saving a new
# best score (one store transaction).
vornack_add_bench(play_bench ${CMAKE_CURRENT_LIST_DIR}/play/PlaySceneBench.cpp)
