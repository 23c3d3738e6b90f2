# cmake -DRUNNER=runner -DDISH=pizza -DSIZE=WxH -DOUT=dir -P check_full_redraw.cmake
# Plays the dish twice, drawing only what changed and then every frame in
# full; every screenshot of the two runs must be the same file, byte for byte.
file(REMOVE_RECURSE ${OUT})
foreach(way changed full)
  set(extra)
  if(way STREQUAL "full")
    set(extra --full-redraw)
  endif()
  execute_process(COMMAND ${RUNNER} play --dish ${DISH} --size ${SIZE} --out ${OUT}/${way} ${extra}
                  OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${way}: exit status ${rc}\n--- stderr\n${err}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/same_shots.cmake)
same_shots(${OUT}/changed ${OUT}/full 10 "drawn where changed and in full, the runs")
message(STATUS "${SHOT_COUNT} screenshots the same both ways")
