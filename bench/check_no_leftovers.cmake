# Runs PROGRAM with WORK, emptied first, as its temporary directory; fails when the program fails
# or leaves anything there.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}" "${PROGRAM}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result})")
endif()
file(GLOB left LIST_DIRECTORIES true "${WORK}/*" "${WORK}/.*")
if(left)
  message(FATAL_ERROR "left in the temporary directory: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
