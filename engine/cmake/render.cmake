# Drawing: the renderer and its backends, images, textures, sprite frames and sheets, fonts and
# the content scale.
list(APPEND ENGINE_SOURCES
  src/render/BMFont.cpp
  src/render/ContentScale.cpp
  src/render/FontCache.cpp
  src/render/ImageDecoder.cpp
  src/render/ImageLibrary.cpp
  src/render/NullRenderBackend.cpp
  src/render/Renderer.cpp
  src/render/SdlRenderBackend.cpp
  src/render/SpriteFrame.cpp
  src/render/SpriteFrameCache.cpp
  src/render/Texture2D.cpp
  src/render/TextureCache.cpp
)
