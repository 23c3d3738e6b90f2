cmake_policy(SET CMP0057 NEW)
# cmake -DPLAY=play -DOUT=dir -P check_play_defaults.cmake
# Played by hand: the game's files stay in $XDG_DATA_HOME/cooking-game (else
# in ~/.local/share/cooking-game) from one launch to the next, --fresh is a
# first launch that leaves nothing behind there, and the trace shows only
# the scene changes unless --trace asks for all of it.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/home)
# play_once(OUT_VAR "VAR=value;..." [play's own arguments...])
function(play_once out_var environment)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${PLAY} --size 192x256 --seconds 1 ${ARGN}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "play failed (${_rc}) with ${environment} ${ARGN}:\n${_err}")
  endif()
  set(${out_var} "${_out}" PARENT_SCOPE)
endfunction()

play_once(_out "XDG_DATA_HOME=${OUT}/data;HOME=${OUT}/home")
if(NOT EXISTS ${OUT}/data/cooking-game/settings.ini)
  message(FATAL_ERROR "no settings kept in \$XDG_DATA_HOME/cooking-game")
endif()
string(REGEX REPLACE "\n$" "" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
if(NOT "scene Splash" IN_LIST _lines)
  message(FATAL_ERROR "no scene change on standard output:\n${_out}")
endif()
foreach(_line IN LISTS _lines)
  if(NOT _line MATCHES "^scene ")
    message(FATAL_ERROR "more than the scene changes on standard output without --trace: '${_line}'")
  endif()
endforeach()

# A relative data home is none: the home's own folder.
play_once(_out "XDG_DATA_HOME=relative;HOME=${OUT}/home")
if(NOT EXISTS ${OUT}/home/.local/share/cooking-game/settings.ini)
  message(FATAL_ERROR "no settings kept in ~/.local/share/cooking-game")
endif()

play_once(_out "XDG_DATA_HOME=${OUT}/fresh-data;HOME=${OUT}/home" --fresh)
if(EXISTS ${OUT}/fresh-data)
  message(FATAL_ERROR "--fresh wrote into the data folder")
endif()

# The whole trace on request.
play_once(_out "XDG_DATA_HOME=${OUT}/data;HOME=${OUT}/home" --trace)
if(NOT _out MATCHES "(^|\n)switch onSplash\n")
  message(FATAL_ERROR "--trace printed no more than the scenes:\n${_out}")
endif()
