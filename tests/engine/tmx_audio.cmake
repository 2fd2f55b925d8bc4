# Tiled maps and audio.
vornack_add_test(tmx_tests
  ${CMAKE_CURRENT_LIST_DIR}/tmx_audio/TMXParserTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tmx_audio/TMXTiledMapTest.cpp
)
target_link_libraries(tmx_tests PRIVATE zstd::libzstd_shared)
vornack_add_test(audio_tests
  ${CMAKE_CURRENT_LIST_DIR}/tmx_audio/AudioEngineTest.cpp
)
vornack_add_test(assetcheck_tests
  ${CMAKE_CURRENT_LIST_DIR}/tmx_audio/AssetCheckTest.cpp
)
add_dependencies(assetcheck_tests vornack-assetcheck)
vornack_target_command(assetcheck_command vornack-assetcheck)
target_compile_definitions(assetcheck_tests PRIVATE ASSETCHECK_PATH="${assetcheck_command}")
