# Labels and fonts, menus and menu items, progress bars, particle systems.
list(APPEND ENGINE_SOURCES
  src/media/Utf8.cpp
  src/media/BMFont.cpp
  src/media/FontCache.cpp
  src/media/Label.cpp
  src/media/MenuItem.cpp
  src/media/Menu.cpp
  src/media/ProgressTimer.cpp
  src/media/ParticleDescription.cpp
  src/media/ParticleSystem.cpp
)
