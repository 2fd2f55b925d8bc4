# Tiled maps and audio.
list(APPEND ENGINE_SOURCES
  src/media/TMXDataDecoder.cpp
  src/media/TMXParser.cpp
  src/media/ZstdDecompress.cpp
  src/media/TMXTiledMap.cpp
  src/media/TMXLayer.cpp
  src/media/AudioEngine.cpp
  src/media/EffectDecoder.cpp
  src/media/AudioDeviceProbe.cpp
)
