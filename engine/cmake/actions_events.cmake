# Actions, the action manager, events and the event dispatcher.
list(APPEND ENGINE_SOURCES
  src/core/Action.cpp
  src/core/ActionManager.cpp
  src/core/MoveActions.cpp
  src/core/PropertyActions.cpp
  src/core/CompositeActions.cpp
  src/core/InstantActions.cpp
  src/core/EaseActions.cpp
  src/core/CatmullRomTo.cpp
  src/core/Events.cpp
  src/core/EventDispatcher.cpp
)
