# Drawing, textures, sheets and sprites.
vornack_add_test(render_tests
  ${CMAKE_CURRENT_LIST_DIR}/render/RenderTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/AnimateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/GoldenImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/ImageDecoderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/PlistReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/RendererTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SpriteFrameCacheTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SpriteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/TextureCacheTest.cpp
)
target_link_libraries(render_tests PRIVATE SDL2::SDL2 ZLIB::ZLIB)
