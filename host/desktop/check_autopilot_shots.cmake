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
file(GLOB _shots RELATIVE ${OUT}/headless ${OUT}/headless/*.png)
list(LENGTH _shots _count)
if(_count LESS 20)
  message(FATAL_ERROR "only ${_count} screenshots from the runner")
endif()
foreach(_shot IN LISTS _shots)
  if(NOT EXISTS ${OUT}/window/${_shot})
    message(FATAL_ERROR "the window took no ${_shot}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/headless/${_shot} ${OUT}/window/${_shot}
    RESULT_VARIABLE _differ)
  if(NOT _differ EQUAL 0)
    message(FATAL_ERROR "the window's ${_shot} differs from the runner's (${OUT})")
  endif()
endforeach()
file(GLOB _window_shots RELATIVE ${OUT}/window ${OUT}/window/*.png)
list(LENGTH _window_shots _window_count)
if(NOT _window_count EQUAL _count)
  message(FATAL_ERROR "the window took ${_window_count} screenshots, the runner ${_count}")
endif()
