# The shipped library exports exactly the JVM's way in: the load hook, the
# host activity's and the feedback class's natives, and the Java entry's.
# -DNM=<nm> -DLIBRARY=<libgame.so>
set(expected
  JNI_OnLoad
  Java_com_morvant_zendrika_AppActivity_AvailAd
  Java_com_morvant_zendrika_AppActivity_HideBannerAd
  Java_com_morvant_zendrika_AppActivity_NotAvailAd
  Java_com_morvant_zendrika_AppActivity_ShowBannerAd
  Java_com_morvant_zendrika_AppActivity_initGameViaNative
  Java_com_morvant_zendrika_AppActivity_myCppFunction
  Java_com_morvant_zendrika_AppActivity_myInternetMessage
  Java_com_morvant_zendrika_Feedback_endGame
  Java_com_morvant_zendrika_engine_NativeGame_backKey
  Java_com_morvant_zendrika_engine_NativeGame_drawFrame
  Java_com_morvant_zendrika_engine_NativeGame_pause
  Java_com_morvant_zendrika_engine_NativeGame_resume
  Java_com_morvant_zendrika_engine_NativeGame_surfaceCreated
  Java_com_morvant_zendrika_engine_NativeGame_touch)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed (${rc}): ${err}")
endif()
# Lines are "ADDRESS TYPE NAME"; the name may carry a version ("@@V").
string(REPLACE "\n" ";" lines "${out}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  if(exported)
    list(REMOVE_ITEM missing ${exported})
  endif()
  list(LENGTH exported n)
  list(LENGTH extra n_extra)
  list(SUBLIST extra 0 20 first_extra)
  message(FATAL_ERROR "${LIBRARY} exports ${n} symbols; missing: [${missing}]; "
                      "${n_extra} not meant to be exported, the first: [${first_extra}]")
endif()
list(LENGTH exported n)
message(STATUS "${LIBRARY}: ${n} exports, the JVM's way in only")
