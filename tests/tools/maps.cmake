# The stage maps (tools/maps) and the play-tested clearing scripts (tests/playtest). The checks run
# under Debian's interpreter; the round trip needs Debian's `tiled` and is skipped without it.
set(VORNACK_MAPS_DIR ${PROJECT_SOURCE_DIR}/tools/maps)
set(VORNACK_PLAYTEST_DIR ${PROJECT_SOURCE_DIR}/tests/playtest)
set(VORNACK_MAPS_PYTHON /usr/bin/python3)

# The section model and its TMX writer.
add_test(NAME maps.generator COMMAND ${VORNACK_MAPS_PYTHON} -m unittest discover -s ${VORNACK_MAPS_DIR} -p "test_*.py")
# A fresh run of the generator reproduces the committed maps byte for byte.
add_test(NAME maps.up_to_date COMMAND ${VORNACK_MAPS_PYTHON} ${VORNACK_MAPS_DIR}/build_maps.py --check)
# Every stage has its start, one goal, the runway after it, readable objects and frames the sheets hold.
add_test(NAME maps.contract COMMAND ${VORNACK_MAPS_PYTHON} ${VORNACK_MAPS_DIR}/check_maps.py --contract)
# Every map opens in Tiled and comes back from its JSON export with the same tiles and objects.
add_test(NAME maps.tiled_round_trip COMMAND ${VORNACK_MAPS_PYTHON} ${VORNACK_MAPS_DIR}/check_maps.py --tiled)
set_tests_properties(maps.generator maps.up_to_date maps.contract maps.tiled_round_trip PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1" SKIP_RETURN_CODE 77)

# Every map loads through the engine's loader.
file(GLOB VORNACK_STAGE_MAPS ${VORNACK_ASSET_DIR}/data/map*_*.tmx)
if(TARGET vornack-assetcheck)
  add_test(NAME maps.assetcheck COMMAND vornack-assetcheck ${VORNACK_STAGE_MAPS})
endif()

# The difficulty table's target checks.
add_test(NAME playtest.difficulty_rules
  COMMAND ${VORNACK_MAPS_PYTHON} -m unittest discover -s ${VORNACK_PLAYTEST_DIR} -p "test_*.py")
set_tests_properties(playtest.difficulty_rules PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# Each committed clearing script still clears its stage in the real game, headless, and its trace
# has the bytes recorded on x86-64 (tests/playtest/trace_digests.txt; after a change that moves
# the simulation on purpose, scripts/update-trace-digests.sh records them again).
vornack_target_command(vornack_command vornack)
foreach(stage 1 2 3)
  set(replay ${VORNACK_MAPS_PYTHON} ${VORNACK_PLAYTEST_DIR}/replay.py
      --vornack ${vornack_command} --stage ${stage} --script ${VORNACK_PLAYTEST_DIR}/stage${stage}.script)
  add_test(NAME playtest.stage${stage} COMMAND ${replay})
  add_test(NAME playtest.trace_digest.stage${stage}
    COMMAND ${replay} --digests ${VORNACK_PLAYTEST_DIR}/trace_digests.txt)
  set_tests_properties(playtest.stage${stage} playtest.trace_digest.stage${stage}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()
# The same scripts at the slow speed, their frames stretched to it: the slow game is the same game
# in slower time, so they clear too, with a trace of their own that is the same on every CPU.
foreach(stage 1 2 3)
  set(replay ${VORNACK_MAPS_PYTHON} ${VORNACK_PLAYTEST_DIR}/replay.py --slow
      --vornack ${vornack_command} --stage ${stage} --script ${VORNACK_PLAYTEST_DIR}/stage${stage}.script)
  add_test(NAME playtest.slow_stage${stage} COMMAND ${replay})
  add_test(NAME playtest.trace_digest.slow_stage${stage}
    COMMAND ${replay} --digests ${VORNACK_PLAYTEST_DIR}/trace_digests.txt)
  set_tests_properties(playtest.slow_stage${stage} playtest.trace_digest.slow_stage${stage}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()

# ...and clears it at every portrait shape from 3:4 to 9:21 with the same trace as on the
# reference screen.
foreach(stage 1 2 3)
  add_test(NAME playtest.shapes.stage${stage}
    COMMAND ${VORNACK_MAPS_PYTHON} ${VORNACK_PLAYTEST_DIR}/shapes.py --vornack ${vornack_command}
            --stage ${stage} --script ${VORNACK_PLAYTEST_DIR}/stage${stage}.script)
  set_tests_properties(playtest.shapes.stage${stage} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()
