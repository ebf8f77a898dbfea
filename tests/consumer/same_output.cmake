# cmake -DPLAIN=<program> -DOTHER=<program> -P same_output.cmake
# Runs both programs; they must succeed and print the same text.
foreach(p PLAIN OTHER)
  execute_process(COMMAND ${${p}} RESULT_VARIABLE rc OUTPUT_VARIABLE out_${p})
  if(NOT rc EQUAL 0 OR out_${p} STREQUAL "")
    message(FATAL_ERROR "${${p}} failed (${rc})")
  endif()
endforeach()
if(NOT out_PLAIN STREQUAL out_OTHER)
  message(FATAL_ERROR "${OTHER} printed ${out_OTHER}, the plain build ${out_PLAIN}")
endif()
message(STATUS "both print ${out_PLAIN}")
