# cmake -DRUNNER=runner -DASSETS=dir -DOUT=dir -P check_assets_zip.cmake
# Packs the art folder ASSETS into a zip archive and plays the pizza once
# with the folder and once with the archive: every screenshot and the whole
# trace must be the same, and no file of the folder may go missing from the
# archive's run.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB_RECURSE _files RELATIVE ${ASSETS} ${ASSETS}/*)
list(FILTER _files EXCLUDE REGEX "\\.py$")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/art.zip --format=zip ${_files}
                WORKING_DIRECTORY ${ASSETS} RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cannot pack ${ASSETS} into ${OUT}/art.zip")
endif()
foreach(_kind folder zip)
  if(_kind STREQUAL "folder")
    set(_assets ${ASSETS})
  else()
    set(_assets ${OUT}/art.zip)
  endif()
  execute_process(COMMAND ${RUNNER} play --dish pizza --assets ${_assets} --out ${OUT}/${_kind}
                          --writable ${OUT}/${_kind}-writable
                  OUTPUT_VARIABLE trace_${_kind} ERROR_VARIABLE err_${_kind} RESULT_VARIABLE rc)
  # The trace names files of the writable folder (the shared screenshot).
  string(REPLACE "${OUT}/${_kind}-writable" "WRITABLE" trace_${_kind} "${trace_${_kind}}")
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${_kind} run: exit status ${rc}\n--- stderr\n${err_${_kind}}")
  endif()
endforeach()
if(NOT trace_folder STREQUAL trace_zip)
  message(FATAL_ERROR "the two runs' traces differ")
endif()
# What the log says about the art's files is the same from either source
# (a file the archive failed to give would be logged as missing or refused).
string(REPLACE "${ASSETS}/" "ASSETS/" err_folder "${err_folder}")
string(REPLACE "${OUT}/art.zip!/" "ASSETS/" err_zip "${err_zip}")
string(REPLACE "\n" ";" lines_folder "${err_folder}")
string(REPLACE "\n" ";" lines_zip "${err_zip}")
foreach(_name ${_files})
  get_filename_component(_base ${_name} NAME)
  set(_about_folder ${lines_folder})
  set(_about_zip ${lines_zip})
  list(FILTER _about_folder INCLUDE REGEX "${_base}")
  list(FILTER _about_zip INCLUDE REGEX "${_base}")
  if(NOT _about_folder STREQUAL _about_zip)
    message(FATAL_ERROR "the runs log ${_name} differently:\n--- folder\n${_about_folder}\n--- archive\n${_about_zip}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/same_shots.cmake)
same_shots(${OUT}/folder ${OUT}/zip 10 "the runs from the folder and the archive")
message(STATUS "${SHOT_COUNT} screenshots the same from the folder and the archive")
