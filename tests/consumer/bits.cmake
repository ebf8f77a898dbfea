# cmake -DCOMPILER=... -DLANG=c|c++ -DSTDS=std1,std2 -DSOURCE=checksum.c
#       -DINCLUDE=<include dir> -DWORK=<scratch dir> -P bits.cmake
# Builds the checksum program the way a consumer without CMake would, with
# the compiler called directly, and checks that every build either prints the
# checksum of the plain build (-O2 -march=x86-64 -ffp-contract=off) or is
# refused by the headers' #error that names -ffp-contract=off; never other
# bits.  For each language standard in STDS:
#   -march=native and -mfma -ffp-contract=fast as they are (bits or refusal),
#   the same with -ffp-contract=off -DDUBLA_FP_CONTRACT_OFF (must build, and
#   give the bits),
#   where the headers set Clang's contraction pragma: -mfma with
#   -DDUBLA_FP_CONTRACT_OFF but the compiler's default contraction mode (the
#   pragma alone must keep the bits).
# -march=native is skipped where the compiler does not take it.
string(REPLACE "," ";" STDS "${STDS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(refusal "dubla: fused multiply-add instructions are enabled")

# Compiles SOURCE with the flags into WORK/<name>.  Sets <name>_rc and
# <name>_err in the caller.
function(build name)
  execute_process(COMMAND ${COMPILER} -x ${LANG} -O2 ${ARGN} -I${INCLUDE} ${SOURCE} -o ${WORK}/${name} -lm
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${name}_rc ${rc} PARENT_SCOPE)
  set(${name}_err "${out}${err}" PARENT_SCOPE)
endfunction()

# Runs WORK/<name>; sets <name>_sum.
function(run name)
  execute_process(COMMAND ${WORK}/${name} RESULT_VARIABLE rc OUTPUT_VARIABLE sum
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT sum MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${name}: the program failed (${rc}): ${sum}")
  endif()
  set(${name}_sum ${sum} PARENT_SCOPE)
endfunction()

# The build must succeed and print the plain build's checksum.
function(same_bits name)
  string(REPLACE ";" " " flags "${ARGN}")
  build(${name} ${ARGN})
  if(NOT ${name}_rc EQUAL 0)
    message(FATAL_ERROR "${name} (${flags}) does not build:\n${${name}_err}")
  endif()
  run(${name})
  if(NOT ${name}_sum STREQUAL base_sum)
    message(FATAL_ERROR "${name} (${flags}) prints ${${name}_sum}, the plain build ${base_sum}")
  endif()
  message(STATUS "${name}: ${${name}_sum}")
endfunction()

# The build is refused with the headers' message, or gives the same bits.
function(bits_or_refused name)
  string(REPLACE ";" " " flags "${ARGN}")
  build(${name} ${ARGN})
  if(${name}_rc EQUAL 0)
    run(${name})
    if(NOT ${name}_sum STREQUAL base_sum)
      message(FATAL_ERROR "${name} (${flags}) built without a word and prints ${${name}_sum}, the plain build ${base_sum}")
    endif()
    message(STATUS "${name}: ${${name}_sum}")
  else()
    string(FIND "${${name}_err}" "${refusal}" at)
    string(FIND "${${name}_err}" "-ffp-contract=off" flag)
    if(at EQUAL -1 OR flag EQUAL -1)
      message(FATAL_ERROR "${name} (${flags}) failed, but not with the headers' message:\n${${name}_err}")
    endif()
    message(STATUS "${name}: refused")
  endif()
endfunction()

list(GET STDS 0 first_std)
build(base -std=${first_std} -march=x86-64 -ffp-contract=off)
if(NOT base_rc EQUAL 0)
  message(FATAL_ERROR "the plain build fails:\n${base_err}")
endif()
run(base)
message(STATUS "plain build (-std=${first_std} -O2 -march=x86-64 -ffp-contract=off): ${base_sum}")

# -march=native: only where the compiler takes it (not every compiler knows
# this CPU).
file(WRITE ${WORK}/native_probe.h "int dubla_native_probe;\n")
execute_process(COMMAND ${COMPILER} -x ${LANG} -march=native -fsyntax-only ${WORK}/native_probe.h
  RESULT_VARIABLE native_rc OUTPUT_QUIET ERROR_QUIET)
# Whether the headers set Clang's contraction pragma for this compiler.
file(WRITE ${WORK}/pragma_probe.h "#include \"dubla.h\"\nDUBLA_FP_BEGIN_\n")
execute_process(COMMAND ${COMPILER} -x ${LANG} -E -I${INCLUDE} ${WORK}/pragma_probe.h
  OUTPUT_VARIABLE probe ERROR_QUIET)

foreach(std IN LISTS STDS)
  set(off -ffp-contract=off -DDUBLA_FP_CONTRACT_OFF)
  if(native_rc EQUAL 0)
    bits_or_refused(${std}_native -std=${std} -march=native)
    same_bits(${std}_native_off -std=${std} -march=native ${off})
  else()
    message(STATUS "${std}: -march=native skipped (not taken by ${COMPILER})")
  endif()
  bits_or_refused(${std}_fma_fast -std=${std} -mfma -ffp-contract=fast)
  same_bits(${std}_fma_off -std=${std} -mfma ${off})
  if(probe MATCHES "float_control")
    same_bits(${std}_fma_pragma -std=${std} -mfma -DDUBLA_FP_CONTRACT_OFF)
  endif()
endforeach()
