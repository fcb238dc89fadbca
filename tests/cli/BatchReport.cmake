# tallyvox-cli report for every station (or a pattern) with its manifest, and
# tallyvox-cli verify on that manifest: unchanged, a changed report, a changed
# audit file, a missing report; a station that fails while the others go on.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(HOME "${WORK}/home")

include(${CMAKE_CURRENT_LIST_DIR}/CliRun.cmake)

function(expect_files folder expected)
  file(GLOB_RECURSE found RELATIVE "${folder}" "${folder}/*")
  list(SORT found)
  if(NOT "${found}" STREQUAL "${expected}")
    message(FATAL_ERROR "files in ${folder}:\n  ${found}\nexpected:\n  ${expected}")
  endif()
endfunction()

run(0 demo --home "${HOME}" --days 3 --end 2026-11-03 --records 150)
set(KTVX "KTVX 101.5 Tallahassee")

# Every station, one day: a folder per station with the usual file name, and
# the manifest beside them.
run(0 report --home "${HOME}" --station all --date 2026-11-02 --format csv -o "${WORK}/all")
expect_files("${WORK}/all"
  "2TVX Sydney/11022612.CSV;KPHX Phoenix/110226S3.CSV;${KTVX}/110226S7.CSV;manifest.json")
expect_match("${ERR}" "3 reports of 3 stations written; manifest " "summary line")

# The manifest's facts, read with CMake's own JSON reader.
file(READ "${WORK}/all/manifest.json" manifest)
string(JSON kind GET "${manifest}" kind)
string(JSON reports LENGTH "${manifest}" reports)
string(JSON sources LENGTH "${manifest}" auditFiles)
if(NOT kind STREQUAL "tallyvox-report-manifest" OR NOT reports EQUAL 3 OR NOT sources EQUAL 3)
  message(FATAL_ERROR "manifest: kind ${kind}, ${reports} reports, ${sources} audit files")
endif()
math(EXPR last "${reports} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${manifest}" reports ${i} file)
  if(name STREQUAL "${KTVX}/110226S7.CSV")
    set(ktvx ${i})
  endif()
endforeach()
string(JSON station GET "${manifest}" reports ${ktvx} station)
string(JSON first GET "${manifest}" reports ${ktvx} firstDay)
string(JSON format GET "${manifest}" reports ${ktvx} format)
string(JSON zone GET "${manifest}" reports ${ktvx} zone key)
string(JSON daylight GET "${manifest}" reports ${ktvx} zone rules 0 daylightStart)
string(JSON rows GET "${manifest}" reports ${ktvx} rows)
string(JSON sha GET "${manifest}" reports ${ktvx} sha256)
string(JSON size GET "${manifest}" reports ${ktvx} size)
string(JSON source GET "${manifest}" reports ${ktvx} sources 0)
file(SHA256 "${WORK}/all/${KTVX}/110226S7.CSV" expected_sha)
file(SIZE "${WORK}/all/${KTVX}/110226S7.CSV" expected_size)
file(STRINGS "${WORK}/all/${KTVX}/110226S7.CSV" lines)
list(LENGTH lines expected_rows)
if(NOT station STREQUAL "${KTVX}")
  message(FATAL_ERROR "manifest station ${station}")
endif()
if(NOT first STREQUAL "2026-11-02" OR NOT format STREQUAL "csv" OR NOT zone STREQUAL "Eastern Standard Time"
   OR NOT daylight STREQUAL "M3.2.0/02:00" OR NOT rows EQUAL expected_rows OR NOT sha STREQUAL expected_sha
   OR NOT size EQUAL expected_size OR NOT source MATCHES "audit/KTVX/110226S7.ADT$")
  message(FATAL_ERROR "manifest entry: ${first} ${format} ${zone} ${daylight} rows ${rows}/${expected_rows} "
                      "sha ${sha}/${expected_sha} size ${size}/${expected_size} source ${source}")
endif()
string(JSON audit_sha GET "${manifest}" auditFiles 0 sha256)
string(JSON audit_path GET "${manifest}" auditFiles 0 path)
file(SHA256 "${audit_path}" expected_audit_sha)
if(NOT audit_sha STREQUAL expected_audit_sha)
  message(FATAL_ERROR "audit file ${audit_path}: ${audit_sha}, expected ${expected_audit_sha}")
endif()

# verify: unchanged, then a changed report, a missing report, a changed audit file.
run(0 verify "${WORK}/all/manifest.json")
expect_match("${OUT}" "^3 reports and 3 audit files checked: all unchanged.\n$" "verify unchanged")
file(APPEND "${WORK}/all/${KTVX}/110226S7.CSV" "x")
file(REMOVE "${WORK}/all/KPHX Phoenix/110226S3.CSV")
run(1 verify "${WORK}/all/manifest.json")
expect_match("${OUT}" "changed report ${KTVX}/110226S7.CSV \\(size [0-9]+, was [0-9]+, SHA-256 differs\\)"
             "verify changed report")
expect_match("${OUT}" "missing report KPHX Phoenix/110226S3.CSV\n" "verify missing report")
expect_match("${OUT}" "1 changed, 1 missing.\n$" "verify count")
run(0 report --home "${HOME}" --station all --date 2026-11-02 --format csv -o "${WORK}/all")
file(APPEND "${HOME}/audit/2TVX/11022612.ADT" "\n")
run(1 verify "${WORK}/all/manifest.json")
expect_match("${OUT}" "changed audit file [^\n]*/audit/2TVX/11022612.ADT \\(size" "verify changed audit file")
run(2 verify)
run(1 verify "${WORK}/nothing.json")
file(WRITE "${WORK}/bad.json" "{\"kind\": \"tallyvox-report-manifest\", \"version\": 1,")
run(1 verify "${WORK}/bad.json")
expect_match("${ERR}" "bad.json: line 1, column 51: a member name" "verify broken manifest")

# A pattern, any case; a pattern that matches nothing.
run(0 report --home "${HOME}" --station "k*" --date 2026-11-03 --format xlsx -o "${WORK}/k")
expect_files("${WORK}/k" "KPHX Phoenix/110326S3.xlsx;${KTVX}/110326S7.xlsx;manifest.json")
run(1 report --home "${HOME}" --station "Q*" --date 2026-11-03 -o "${WORK}/q")
expect_match("${ERR}" "no station matches Q\\*" "no match")

# A station that fails is named and the others are written; the exit status says so.
file(REMOVE "${HOME}/audit/KPHX/110126S3.ADT")
run(1 report --home "${HOME}" --station all --date 2026-11-01 --format csv -o "${WORK}/fails")
expect_match("${ERR}" "1 station failed: KPHX Phoenix\n" "failure summary")
expect_match("${ERR}" "tallyvox-cli: KPHX Phoenix: no audit file for KPHX Phoenix on 11/01/2026" "no audit file")
expect_files("${WORK}/fails" "2TVX Sydney/11012612.CSV;${KTVX}/110126S7.CSV;manifest.json")
file(READ "${WORK}/fails/manifest.json" manifest)
string(JSON failed GET "${manifest}" failed 0 station)
if(NOT failed STREQUAL "KPHX Phoenix")
  message(FATAL_ERROR "manifest failed: ${failed}")
endif()
run(0 verify "${WORK}/fails/manifest.json")

# Usage errors.
run(2 report --home "${HOME}" --station all --date 2026-11-01 --format pdf)
run(2 report --home "${HOME}" --station all --date 2026-11-01 -o -)

# Daily files of a range: a file per station and day with rows; the day
# without an audit file is left out and named.
run(0 report --home "${HOME}" --station all --date 2026-11-01 --to 2026-11-02 --daily-dir "${WORK}/daily"
    --format tabbed)
expect_files("${WORK}/daily" "2TVX Sydney/11012612.RPT;2TVX Sydney/11022612.RPT;KPHX Phoenix/110226S3.RPT;\
${KTVX}/110126S7.RPT;${KTVX}/110226S7.RPT;manifest.json")
file(READ "${WORK}/daily/manifest.json" manifest)
string(JSON reports LENGTH "${manifest}" reports)
if(NOT reports EQUAL 5)
  message(FATAL_ERROR "daily manifest: ${reports} reports")
endif()
run(0 verify "${WORK}/daily/manifest.json")
