# tallyvox-cli report for every station (or a pattern) with its manifest, and
# tallyvox-cli verify on that manifest: unchanged, a changed report, a changed
# audit file, a missing report; a station that fails while the others go on;
# stations of one GUID, of none, and of names that make no folder.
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

# Stations addressed by their place in the list: two sharing a GUID (2TVX
# given KTVX's), one without a GUID and one with the all-zero GUID each get
# their own report, with a warning. Names that make no folder (a slash and a
# tab, 300 letters, dots alone) get safe, distinct folders that are not
# hidden, named in the manifest; the tab shows escaped in the messages.
set(GHOME "${WORK}/home-guid")
run(0 demo --home "${GHOME}" --days 1 --end 2026-11-02 --records 60)
file(READ "${GHOME}/Tallyvox.ini" ini)
string(REGEX MATCH "StnGUID_02=([^\r\n]*)" _ "${ini}")
set(ktvx_guid "${CMAKE_MATCH_1}")
string(ASCII 9 tab)
string(REPEAT "P" 300 long_name)
string(REPEAT "P" 100 long_folder)
string(REGEX REPLACE "StnGUID_00=[^\r\n]*" "StnGUID_00=${ktvx_guid}" ini "${ini}")
string(REGEX REPLACE "StnName_00=[^\r\n]*" "StnName_00=../2TVX${tab}Sydney" ini "${ini}")
string(REGEX REPLACE "StnGUID_01=[^\r\n]*\r?\n" "" ini "${ini}")
string(REGEX REPLACE "StnName_01=[^\r\n]*" "StnName_01=${long_name}" ini "${ini}")
string(REGEX MATCH "LogPath_01=[^\r\n]*" kphx_path "${ini}")
string(REPLACE "LogPath_01=" "" kphx_path "${kphx_path}")
string(REPLACE "Count=3" "Count=4" ini "${ini}")
string(REPLACE "[General]" "StnGUID_03={00000000-0000-0000-0000-000000000000}
StnName_03=...
StnID_03=KDOT-AM
StnNo_03=3
LogPath_03=${kphx_path}
TimeZoneName_03=US Mountain Standard Time
ObserveDST_03=False

[General]" ini "${ini}")
file(WRITE "${GHOME}/Tallyvox.ini" "${ini}")
run(0 report --home "${GHOME}" --station all --date 2026-11-02 --format csv -o "${WORK}/guid")
expect_match("${ERR}" "warning: stations \\.\\./2TVX\\\\x09Sydney, ${KTVX} share the GUID" "shared GUID warning")
expect_match("${ERR}" "warning: station ${long_name} has no GUID" "missing GUID warning")
expect_match("${ERR}" "warning: station \\.\\.\\. has no GUID" "all-zero GUID warning")
expect_match("${ERR}" "\\.\\./2TVX\\\\x09Sydney: [0-9]+ rows written to" "escaped name in messages")
string(FIND "${ERR}" "${tab}" raw_tab)
if(NOT raw_tab EQUAL -1)
  message(FATAL_ERROR "a tab in the messages:\n${ERR}")
endif()
expect_files("${WORK}/guid" "${KTVX}/110226S7.CSV;${long_folder}/110226S3.CSV;___/110226S3.CSV;\
___2TVX_Sydney/11022612.CSV;manifest.json")
file(SHA256 "${WORK}/guid/___2TVX_Sydney/11022612.CSV" sydney_sha)
file(SHA256 "${WORK}/guid/${KTVX}/110226S7.CSV" ktvx_sha)
if(sydney_sha STREQUAL ktvx_sha)
  message(FATAL_ERROR "the two stations of one GUID got the same report")
endif()
# Each manifest entry credits its own station with its own audit file.
file(READ "${WORK}/guid/manifest.json" manifest)
string(JSON reports LENGTH "${manifest}" reports)
math(EXPR last "${reports} - 1")
set(seen "")
foreach(i RANGE ${last})
  string(JSON name GET "${manifest}" reports ${i} file)
  string(JSON station GET "${manifest}" reports ${i} station)
  string(JSON source GET "${manifest}" reports ${i} sources 0)
  list(APPEND seen "${name}")
  if(name STREQUAL "___2TVX_Sydney/11022612.CSV")
    set(want_station "../2TVX${tab}Sydney")
    set(want_source "audit/2TVX/11022612.ADT$")
  elseif(name STREQUAL "${KTVX}/110226S7.CSV")
    set(want_station "${KTVX}")
    set(want_source "audit/KTVX/110226S7.ADT$")
  elseif(name STREQUAL "${long_folder}/110226S3.CSV")
    set(want_station "${long_name}")
    set(want_source "audit/KPHX/110226S3.ADT$")
  else()
    set(want_station "...")
    set(want_source "audit/KPHX/110226S3.ADT$")
  endif()
  if(NOT station STREQUAL want_station OR NOT source MATCHES "${want_source}")
    message(FATAL_ERROR "manifest entry ${name}: station '${station}', source ${source}")
  endif()
endforeach()
list(SORT seen)
if(NOT "${seen}" STREQUAL "${KTVX}/110226S7.CSV;${long_folder}/110226S3.CSV;___/110226S3.CSV;___2TVX_Sydney/11022612.CSV")
  message(FATAL_ERROR "manifest files: ${seen}")
endif()
run(0 verify "${WORK}/guid/manifest.json")
# The find listing shows the name escaped too, one row a line.
run(0 find --home "${GHOME}" --cart "????" --date 2026-11-02 --station "../2TVX${tab}Sydney" --format tabbed)
expect_match("${OUT}" "\n\\.\\./2TVX\\\\x09Sydney\t2026-11-02\t" "escaped name in find")
string(FIND "${OUT}" "2TVX${tab}" raw_tab)
if(NOT raw_tab EQUAL -1)
  message(FATAL_ERROR "a tab in a station name listed by find")
endif()

# Stations of one folder name: the second gets a folder of its own.
string(REPLACE "StnName_03=..." "StnName_03=${long_name}" ini "${ini}")
file(WRITE "${GHOME}/Tallyvox.ini" "${ini}")
run(0 report --home "${GHOME}" --station all --date 2026-11-02 --format csv -o "${WORK}/alike")
expect_files("${WORK}/alike" "${KTVX}/110226S7.CSV;${long_folder}/110226S3.CSV;${long_folder}_2/110226S3.CSV;\
___2TVX_Sydney/11022612.CSV;manifest.json")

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
