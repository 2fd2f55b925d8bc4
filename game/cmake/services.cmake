# Services every part calls: the saved records and best scores, the play mode and the player's
# options, the sound facade, and decimal and base64 text.
list(APPEND GAME_SOURCES
  services/Base64Text.cpp
  services/BestScores.cpp
  services/DecimalText.cpp
  services/GhostRecord.cpp
  services/GhostStore.cpp
  services/PlayOptions.cpp
  services/PlayRecords.cpp
  services/PrivateUserDefault.cpp
  services/SoundManager.cpp
)
