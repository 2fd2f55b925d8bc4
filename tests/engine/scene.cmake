# The scene: the node tree and its geometry, layers, the director, the scheduler and time,
# actions, events and touch dispatch.
vornack_add_test(engine_scene_tests
  ${CMAKE_CURRENT_LIST_DIR}/scene/NodeGeometryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/NodeTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/SchedulerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/DirectorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/LayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/DeterminismTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/ActionTimingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/ActionManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/MoveActionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/EaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/TouchDispatchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/EventDispatcherTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene/MachineryTest.cpp
)
