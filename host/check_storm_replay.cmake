# cmake -DRUNNER=path -DSCENE=NAME -DDIR=logdir -P check_storm_replay.cmake
# A storm's event log replays to the very same run: same events, same game
# time, same scene starts.
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${RUNNER} storm --scene ${SCENE} --events 400 --seed 11 --keep-logs ${DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "storm: exit status ${rc}\n${out}\n${err}")
endif()
string(REGEX MATCH "storm: ${SCENE}: [0-9]+ events, [0-9.]+ s of game time, [0-9]+ scene starts, longest lock [0-9.]+ s" first "${err}")
if(NOT first)
  message(FATAL_ERROR "no summary line for ${SCENE}\n${err}")
endif()
execute_process(COMMAND ${RUNNER} storm --scene ${SCENE} --replay ${DIR}/storm-${SCENE}.log
                OUTPUT_VARIABLE out2 ERROR_VARIABLE err2 RESULT_VARIABLE rc2)
if(NOT rc2 STREQUAL "0")
  message(FATAL_ERROR "replay: exit status ${rc2}\n${out2}\n${err2}")
endif()
string(REGEX MATCH "storm: ${SCENE}: [0-9]+ events, [0-9.]+ s of game time, [0-9]+ scene starts, longest lock [0-9.]+ s" again "${err2}")
if(NOT again STREQUAL first)
  message(FATAL_ERROR "the replay differs:\n  run:    ${first}\n  replay: ${again}")
endif()
