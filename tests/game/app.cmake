# The application: start-up and lifecycle, the screens, the desktop host, the program's option,
# script and trace handling, and runs of the real vornack program.
vornack_add_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/app/AppWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/application_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/title_help_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/select_result_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/program_units_test.cpp
)
