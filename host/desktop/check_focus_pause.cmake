# cmake -DPLAY=play -DTHIEF=focus_thief -P check_focus_pause.cmake
# The window loses the focus for longer than any of the autopilot's waits:
# the game pauses, the autopilot waits through the pause and plays on, and
# --seconds counts game time only.
execute_process(
  COMMAND ${PLAY} --autopilot --dish pizza --size 384x512 --trace --seconds 25
  COMMAND ${THIEF} 3 14
  RESULTS_VARIABLE _rcs OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rcs STREQUAL "0;0")
  message(FATAL_ERROR "exit statuses ${_rcs}:\n${_err}")
endif()
foreach(_want "app background" "app foreground" "scene Pizza_Level1")
  if(NOT _out MATCHES "(^|\n)${_want}\n")
    message(FATAL_ERROR "no '${_want}' in the trace:\n${_out}\n${_err}")
  endif()
endforeach()
string(FIND "${_out}" "app background" _paused)
string(FIND "${_out}" "scene Pizza_Level1" _played)
if(_played LESS _paused)
  message(FATAL_ERROR "the dish started before the pause, so nothing waited through it:\n${_out}")
endif()
if(_err MATCHES "waited [0-9.]+ s for")
  message(FATAL_ERROR "the autopilot gave up during the pause:\n${_err}")
endif()
if(NOT _err MATCHES "progress: 25.0 s")
  message(FATAL_ERROR "--seconds 25 did not run 25 s of game time:\n${_err}")
endif()
