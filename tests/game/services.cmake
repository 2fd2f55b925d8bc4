# Services: the saved records, the best three of a stage, the player's options, the play records,
# the sound facade, and decimal and base64 text.
vornack_add_test(game_services_tests
  ${CMAKE_CURRENT_LIST_DIR}/services/ServicesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/BestScoresTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/PlayOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/PlayRecordsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Base64TextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/GhostRecordTest.cpp
)
