# Drawing, textures, sprite sheets and sprites.
list(APPEND ENGINE_SOURCES
  src/media/Animation.cpp
  src/media/ContentScale.cpp
  src/media/ImageDecoder.cpp
  src/media/Inflate.cpp
  src/media/NullRenderBackend.cpp
  src/media/PlistReader.cpp
  src/media/Renderer.cpp
  src/media/SdlRenderBackend.cpp
  src/media/Sprite.cpp
  src/media/SpriteBatchNode.cpp
  src/media/SpriteFrame.cpp
  src/media/SpriteFrameCache.cpp
  src/media/Texture2D.cpp
  src/media/TextureCache.cpp
)
