# The nodes drawn on the scene: sprites and batches, labels, menus, progress bars, particle
# systems, frame animations and tiled maps.
list(APPEND ENGINE_SOURCES
  src/nodes/Animation.cpp
  src/nodes/Label.cpp
  src/nodes/Menu.cpp
  src/nodes/MenuItem.cpp
  src/nodes/ParticleDescription.cpp
  src/nodes/ParticleSystem.cpp
  src/nodes/ProgressTimer.cpp
  src/nodes/Sprite.cpp
  src/nodes/SpriteBatchNode.cpp
  src/nodes/TMXDataDecoder.cpp
  src/nodes/TMXLayer.cpp
  src/nodes/TMXParser.cpp
  src/nodes/TMXTiledMap.cpp
)
