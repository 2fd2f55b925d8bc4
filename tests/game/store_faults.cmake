# The real program against a truncated, zero-filled, locked or read-only saved store.
vornack_add_test(store_faults_tests ${CMAKE_CURRENT_LIST_DIR}/store_faults/store_faults_test.cpp)
target_link_libraries(store_faults_tests PRIVATE SQLite::SQLite3)
vornack_target_command(vornack_command vornack)
target_compile_definitions(store_faults_tests PRIVATE VORNACK_PROGRAM="${vornack_command}")
add_dependencies(store_faults_tests vornack)
