# The nodes: sprites and frame animations, labels and fonts, menus, progress bars, particle
# systems and tiled maps.
vornack_add_test(engine_nodes_tests
  ${CMAKE_CURRENT_LIST_DIR}/nodes/SpriteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/AnimateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/BMFontLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/TTFLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/MenuTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/ProgressTimerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/ParticleSystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/TMXParserTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nodes/TMXTiledMapTest.cpp
)
target_link_libraries(engine_nodes_tests PRIVATE SDL2::SDL2 ZLIB::ZLIB zstd::libzstd_shared)
