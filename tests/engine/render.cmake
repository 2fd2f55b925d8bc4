# Drawing: the renderer, images, textures and sheets, and golden images of a drawn scene.
vornack_add_test(engine_render_tests
  ${CMAKE_CURRENT_LIST_DIR}/render/GoldenImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/ImageDecoderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/RendererTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SpriteFrameCacheTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/TextureCacheTest.cpp
)
target_link_libraries(engine_render_tests PRIVATE SDL2::SDL2 ZLIB::ZLIB)
