# cmake -DRUNNER=runner -DCHECK=shot_check -DASSETS=dir -DOUT=dir -P check_fixture_art.cmake
# Plays the pizza with the own-made fixture art of ASSETS (the first
# customer's skeleton and the bite crumbs; every other picture a
# placeholder) and checks the serving scene's shots: the character stands
# above the table and the crumbs fly over it, neither before the customer
# comes, both moving from shot to shot.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${RUNNER} play --dish pizza --assets ${ASSETS} --out ${OUT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "runner exit status ${rc}\n--- stderr\n${err}")
endif()
if(NOT out MATCHES "(^|\n)scene LastScreen(\n|$)")
  message(FATAL_ERROR "the run did not reach the final screen\n--- stderr\n${err}")
endif()
# The colours are those of make_fixture_art.py.
function(check_shots what colours region least)
  execute_process(COMMAND ${CHECK} ${OUT} ${colours} ${region} ${least} Pizza_Eat_Serve_eat_chosen
                          Pizza_Eat_Serve_customer_arrived Pizza_Eat_Serve_nine_bites Pizza_Eat_Serve_done
                  OUTPUT_VARIABLE found ERROR_VARIABLE why RESULT_VARIABLE rc)
  message(STATUS "${what}:\n${found}")
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${what}: ${why}")
  endif()
endfunction()
# The customer's shirt and skin above the table, the crumbs over it.
check_shots("the customer" 24a060,ecbc96 140,0,420,480 4000)
check_shots("the crumbs" c9631b 100,480,680,800 1000)
