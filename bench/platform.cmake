# The saved store: durable writes, pending writes and reads.
vornack_add_bench(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform/StoreBench.cpp)
