# cmake -DSOURCE=... -DBUILD=... -DPREFIX=... -DGENERATOR=... [-DMAKE_PROGRAM=...]
#       [-DC_COMPILER=... -DCXX_COMPILER=...] -P install_plain.cmake
# Configures dubla with no options, as a user on a machine without GoogleTest
# and pybind11 would (both hidden from find_package), checks that neither the
# tests nor the Python module were included, builds it and installs it into
# PREFIX.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

file(REMOVE_RECURSE ${BUILD} ${PREFIX})
set(options -G ${GENERATOR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON)
foreach(v MAKE_PROGRAM C_COMPILER CXX_COMPILER)
  if(${v})
    list(APPEND options -DCMAKE_${v}=${${v}})
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} ${options})
file(STRINGS ${BUILD}/CMakeCache.txt parts REGEX "^DUBLA_BUILD_(TESTS|PYTHON):BOOL=")
if(NOT parts STREQUAL "DUBLA_BUILD_PYTHON:BOOL=OFF;DUBLA_BUILD_TESTS:BOOL=OFF")
  message(FATAL_ERROR "a plain configuration without GoogleTest and pybind11 gave: ${parts}")
endif()
run(${CMAKE_COMMAND} --build ${BUILD})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
