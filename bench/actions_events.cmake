# Action stepping and event dispatch on a scene of a few thousand nodes.
vornack_add_bench(actions_events_bench ${CMAKE_CURRENT_LIST_DIR}/actions_events/ActionsEventsBench.cpp)
