# Sound effects and music.
vornack_add_test(engine_audio_tests
  ${CMAKE_CURRENT_LIST_DIR}/audio/AudioEngineTest.cpp
)
