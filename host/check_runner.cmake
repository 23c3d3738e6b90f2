# cmake -DCOMMAND="runner;args..." -DEXPECT="regex1;regex2" -P check_runner.cmake
# Runs the runner and checks its exit status is 0 and that its standard
# output has a line matching each regex (in any order).
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
foreach(re ${EXPECT})
  if(NOT out MATCHES "(^|\n)${re}(\n|$)")
    message(FATAL_ERROR "no line matching '${re}' in the trace\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
endforeach()
