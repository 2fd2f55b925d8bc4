# The application: start-up and lifecycle, the screens, the desktop host, the program's option,
# script and trace handling, and runs of the real vornack program.
vornack_add_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/app/AppWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/application_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/title_help_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/select_result_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/screen_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/program_units_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/desktop_test.cpp
)

# Runs of the real program binary.
vornack_add_test(program_tests
  ${CMAKE_CURRENT_LIST_DIR}/app/ProgramRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/program_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/practice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/window_test.cpp
)
vornack_target_command(vornack_command vornack)
target_compile_definitions(program_tests PRIVATE VORNACK_PROGRAM="${vornack_command}"
  VORNACK_VERSION="${PROJECT_VERSION}")
add_dependencies(program_tests vornack)

# A helper that clicks a window under a virtual display, for the window-mode test.
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(vornack_xclick ${CMAKE_CURRENT_LIST_DIR}/app/xclick.cpp)
  target_include_directories(vornack_xclick PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(vornack_xclick PRIVATE ${X11_LIBRARIES} ${CMAKE_DL_LIBS})
  target_compile_options(vornack_xclick PRIVATE ${VORNACK_WARNINGS})
  vornack_target_command(xclick_command vornack_xclick)
  target_compile_definitions(program_tests PRIVATE VORNACK_XCLICK="${xclick_command}")
  add_dependencies(program_tests vornack_xclick)
endif()
