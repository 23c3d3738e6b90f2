# cmake -DCOMMAND="runner;args..." [-DEXPECT="regex1;regex2"] [-DEXIT=N]
#       [-DSEED=dir -DWRITABLE=dir] -P check_runner.cmake
# Runs the runner and checks its exit status (default 0) and that its
# standard output has a line matching each regex (in any order). With SEED,
# WRITABLE is made afresh as a copy of SEED first (a writable directory with
# stored settings and cached files, for the runner's --writable).
if(DEFINED SEED)
  file(REMOVE_RECURSE ${WRITABLE})
  file(COPY ${SEED}/ DESTINATION ${WRITABLE})
endif()
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXIT}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
foreach(re ${EXPECT})
  if(NOT out MATCHES "(^|\n)${re}(\n|$)")
    message(FATAL_ERROR "no line matching '${re}' in the trace\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
endforeach()
