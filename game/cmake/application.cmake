# The application: start-up and lifecycle, the font table, the desktop host, and the program's
# option, script and trace handling.
list(APPEND GAME_SOURCES
  app/FontFiles.cpp
  app/GameApplication.cpp
  app/GameScreens.cpp
  app/DesktopHost.cpp
  app/DesktopControls.cpp
  app/DesktopOverlays.cpp
  app/WindowState.cpp
  app/ProgramOptions.cpp
  app/ScriptParser.cpp
  app/TraceWriter.cpp
  app/ProgramRunner.cpp
)
