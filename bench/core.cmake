# Engine core: one frame of 2,000 nodes with running actions, stepped and drawn.
vornack_add_bench(core_bench
  ${CMAKE_CURRENT_LIST_DIR}/core/NodeBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/shared/HeadlessDirector.cpp
)
