# Labels and fonts, menus and menu items, progress bars, particle systems.
vornack_add_test(text_ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/text_ui/BMFontLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_ui/TTFLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_ui/MenuTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_ui/ProgressTimerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_ui/ParticleSystemTest.cpp
)
target_link_libraries(text_ui_tests PRIVATE ZLIB::ZLIB)
