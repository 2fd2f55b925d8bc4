# Engine core: the scene graph, time, the director and the view.
vornack_add_test(engine_core_tests
  ${CMAKE_CURRENT_LIST_DIR}/core/NodeGeometryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/NodeTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/SchedulerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/DirectorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/LayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/NumberTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ValueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/DeterminismTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/DeterministicMathTest.cpp
)
