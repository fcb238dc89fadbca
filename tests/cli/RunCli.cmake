# End-to-end checks of tallyvox-cli: exit codes, messages, and output compared
# byte for byte with the golden files.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run expected_rc)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${expected_rc}")
    message(FATAL_ERROR "tallyvox-cli ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_same actual golden)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${GOLDEN}/${golden}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${actual} differs from golden/${golden}")
  endif()
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: expected to match '${regex}', got:\n${text}")
  endif()
endfunction()

# generate, then dump to a file and to standard output: both equal the golden dump.
run(0 generate "${WORK}/031524S7.ADT" --records 40 --seed 7 --date 2024-03-15)
expect_same("${WORK}/031524S7.ADT" demo-seed7.adt)
run(0 dump "${WORK}/031524S7.ADT" -o "${WORK}/031524S7.DMP")
expect_match("${ERR}" "^Load of .*031524S7.ADT successful.\n$" "dump message")
expect_same("${WORK}/031524S7.DMP" demo-seed7.dmp)
# (standard output straight to a file: captured text would lose its CRs)
execute_process(COMMAND ${CLI} dump "${WORK}/031524S7.ADT" OUTPUT_FILE "${WORK}/stdout.DMP" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump to standard output: exit ${rc}")
endif()
expect_same("${WORK}/stdout.DMP" demo-seed7.dmp)

# decode: one line per message.
execute_process(COMMAND ${CLI} decode x0 x1000C0C x31.14 x57 x41081 x4G1 xA ""
                OUTPUT_FILE "${WORK}/decode.txt" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "decode: exit ${rc}")
endif()
expect_same("${WORK}/decode.txt" decode.txt)

# failures and usage errors
run(1 dump "${WORK}/missing.adt")
expect_match("${ERR}" "^Unable to open the file: .*missing.adt\n$" "missing file")
run(2 dump)
run(2 dump a b)
run(2 generate "${WORK}/x.adt" --records many)
run(2 generate "${WORK}/x.adt" --date 2024-02-30)
run(2 frobnicate)
run(2)
foreach(cmd dump decode generate)
  run(0 ${cmd} --help)
  expect_match("${OUT}" "^Usage: tallyvox-cli ${cmd}" "${cmd} --help")
endforeach()
run(0 --help)
expect_match("${OUT}" "dump AUDITFILE" "--help")
