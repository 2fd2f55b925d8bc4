# The desktop program harness: options, the input script, the trace, the first-frame mark, the
# runner, the desktop host, its keyboard and controller input, its overlays and the window's state.
list(APPEND GAME_SOURCES
  desktop/DesktopControls.cpp
  desktop/DesktopHost.cpp
  desktop/DesktopOverlays.cpp
  desktop/FirstFrameMark.cpp
  desktop/ProgramOptions.cpp
  desktop/ProgramRunner.cpp
  desktop/ScriptParser.cpp
  desktop/TraceWriter.cpp
  desktop/WindowState.cpp
)
