# cmake -DRUNNER=runner -DPLAY=play -DDISH=pizza -DSIZE=WxH -DSECONDS=S -DOUT=dir -P check_autopilot_shots.cmake
# The autopilot in the window takes the headless runner's screenshots, byte
# for byte: its input goes through the window's events and lands where the
# runner's does.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${RUNNER} play --dish ${DISH} --size ${SIZE} --out ${OUT}/headless
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "runner failed (${_rc}):\n${_err}")
endif()
execute_process(COMMAND ${PLAY} --autopilot --dish ${DISH} --fast --size ${SIZE} --out ${OUT}/window
  --seconds ${SECONDS} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "play failed (${_rc}):\n${_err}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../same_shots.cmake)
same_shots(${OUT}/headless ${OUT}/window 20 "the runner and the window (${OUT})")
