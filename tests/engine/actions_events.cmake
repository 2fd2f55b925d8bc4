# Actions and events.
vornack_add_test(actions_events_tests
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/ActionTimingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/ActionManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/MoveActionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/EaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/TouchDispatchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions_events/EventDispatcherTest.cpp
)
