# End-to-end checks of tallyvox-cli: exit codes, messages, and output compared
# byte for byte with the golden files.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

include(${CMAKE_CURRENT_LIST_DIR}/CliRun.cmake)

function(expect_same actual golden)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${GOLDEN}/${golden}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${actual} differs from golden/${golden}")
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
expect_match("${ERR}" "^tallyvox-cli: Unable to open the file: .*missing.adt\n$" "missing file")
run(2 dump)
run(2 dump a b)
run(2 generate "${WORK}/x.adt" --records many)
run(2 generate "${WORK}/x.adt" --date 2024-02-30)
run(2 frobnicate)
run(2)
foreach(cmd dump decode generate zones templates report summary demo find affidavit verify)
  run(0 ${cmd} --help)
  expect_match("${OUT}" "^Usage: tallyvox-cli ${cmd}" "${cmd} --help")
endforeach()
run(0 --help)
expect_match("${OUT}" "dump AUDITFILE" "--help")

# zones: the rules the stations' zones must give.
run(0 zones)
expect_match("${OUT}" "\nEastern Standard Time\t300\t-60\tM3\\.2\\.0/02:00\tM11\\.1\\.0/02:00\t\\(UTC-05:00\\) Eastern Time" "Eastern")
expect_match("${OUT}" "\nGMT Standard Time\t0\t-60\tM3\\.5\\.0/01:00\tM10\\.5\\.0/02:00\t" "GMT")
expect_match("${OUT}" "\nAUS Eastern Standard Time\t-600\t-60\tM10\\.1\\.0/02:00\tM4\\.1\\.0/03:00\t" "AUS Eastern")
expect_match("${OUT}" "(^|\n)US Mountain Standard Time\t420\t0\t-\t-\t" "US Mountain")
run(0 zones --year 2006)
expect_match("${OUT}" "\nEastern Standard Time\t300\t-60\tM4\\.1\\.0/02:00\tM10\\.5\\.0/02:00\t" "Eastern 2006")
run(2 zones --year 0)

# templates: version 2 listed as is, version 1 converted.
execute_process(COMMAND ${CLI} templates "${GOLDEN}/two-templates.afb"
                OUTPUT_FILE "${WORK}/two-templates.txt" ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "templates: exit ${rc}")
endif()
expect_same("${WORK}/two-templates.txt" two-templates.txt)
expect_match("${err}" "^Load of template file .*two-templates.afb successful. Records: 2\n$" "templates message")
run(0 templates "${GOLDEN}/v1-template.afb")
expect_match("${ERR}" "^Converted template file v1 to v2\\. \\[ .*v1-template.afb \\] Records: 1\n$" "v1 message")
expect_match("${OUT}" "^Old news\t" "v1 listing")
run(1 templates "${WORK}/missing.afb")
expect_match("${ERR}" "^tallyvox-cli: Unable to open the template file: " "missing template file")
run(2 templates)

# demo: a ready program folder.
run(0 demo --home "${WORK}/demo" --days 2 --end 2019-11-03 --records 50)
expect_match("${OUT}" "^Demo folder .*: 3 stations, 4 cart categories, 6 templates, 6 audit files \\(11/02/2019 to 11/03/2019\\)\\.\n$" "demo summary")
foreach(f Tallyvox.ini vxAudit.afb audit/KTVX/110219S7.ADT audit/KTVX/110319S7.ADT audit/2TVX/11031912.ADT audit/KPHX/110319S3.ADT)
  if(NOT EXISTS "${WORK}/demo/${f}")
    message(FATAL_ERROR "demo did not write ${f}")
  endif()
endforeach()
run(0 templates "${WORK}/demo/vxAudit.afb")
expect_match("${OUT}" "\nSpots Only\tPlayCart\t" "demo templates")
run(0 dump "${WORK}/demo/audit/KTVX/110319S7.ADT")
# demo without --home: the usual program folder, made a demo folder only
# while it holds no settings file.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TALLYVOX_HOME=${WORK}/default-home ${CLI} demo --days 1 --end 2019-11-03 --records 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/default-home/audit/KTVX/110319S7.ADT")
  message(FATAL_ERROR "demo into the usual program folder: exit ${rc}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TALLYVOX_HOME=${WORK}/default-home ${CLI} demo --days 1 --end 2019-11-03
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "already holds a settings file")
  message(FATAL_ERROR "demo over the usual folder's settings: exit ${rc}: ${err}")
endif()
run(2 demo --home "${WORK}/demo" --days 0)

# report: one day (the day daylight saving ends: the repeated hour stays in
# time order), written as the save command writes it.
set(KTVX "KTVX 101.5 Tallahassee")
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --header -o "${WORK}/one.RPT")
expect_same("${WORK}/one.RPT" ktvx-110319-padded.RPT)
# the default name in the current folder, and standard output
execute_process(COMMAND ${CLI} report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --header
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc)
expect_same("${WORK}/110319S7.RPT" ktvx-110319-padded.RPT)
execute_process(COMMAND ${CLI} report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --header -o -
                OUTPUT_FILE "${WORK}/stdout.RPT" RESULT_VARIABLE rc)
expect_same("${WORK}/stdout.RPT" ktvx-110319-padded.RPT)
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format selector -o "${WORK}/sel.INP")
run(0 report --home "${WORK}/demo" --station "2TVX Sydney" --date 2019-11-02 --format cbsi --template "Spots Only" -o -)
expect_match("${OUT}" "^-+\r?\nRealTime Log Time[^\n]*\n-+\r?\n2TVX-FM 11/02/19\r?\n" "CBSI header block")

# a range: one file, then daily files with the date suppressed
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 --to 2019-11-03 --format tabbed --header -o -)
expect_match("${OUT}" "^RealTime\tLog Time\t[^\n]*\tStatus\t\r?\n11-02-19 00:" "range tabbed")
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-01 --to 2019-11-03 --format csv
    --daily-dir "${WORK}/daily" --suppress-date)
foreach(f 110219S7.CSV 110319S7.CSV)
  if(NOT EXISTS "${WORK}/daily/${f}")
    message(FATAL_ERROR "daily file ${f} missing")
  endif()
endforeach()
if(EXISTS "${WORK}/daily/110119S7.CSV")
  message(FATAL_ERROR "a day without audit data gave a file")
endif()
file(READ "${WORK}/daily/110319S7.CSV" daily)
expect_match("${daily}" "^\"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\",\"" "suppressed date")

# missing things: a clear message, exit 1, no file
run(1 report --home "${WORK}/demo" --station "No Such Station" --date 2019-11-03 -o "${WORK}/x.RPT")
expect_match("${ERR}" "station No Such Station not found" "missing station")
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-10-01 -o "${WORK}/x.RPT")
expect_match("${ERR}" "no audit file for" "missing audit file")
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --template Nope -o "${WORK}/x.RPT")
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-10-01 --to 2019-10-05 -o "${WORK}/x.RPT")
expect_match("${ERR}" "No matching audit data was found." "empty range")
if(EXISTS "${WORK}/x.RPT")
  message(FATAL_ERROR "a failed report left a file")
endif()
run(2 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 --to 2019-11-03 --format cbsi)
run(2 report --station "${KTVX}")

# user-defined views from the view stores, and one-off filter expressions
function(count_lines text var)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends n)
  set(${var} ${n} PARENT_SCOPE)
endfunction()
file(WRITE "${WORK}/demo/vxAuditViews.xml" [=[<?xml version="1.0" encoding="UTF-8"?>
<TallyvoxDataViews version="1">
  <CalculatedField name="Late" caption="Late (s)" expression="round((RealTime - LogTime) * 86400)"/>
  <View name="rvUser1" title="Late Spots" filterExpression="Action = 'PlayCart' AND Late &gt;= 60"
        sortField="Late" sortDescending="true">
    <Field name="RealTime"/><Field name="CartNo"/><Field name="Late"/>
  </View>
</TallyvoxDataViews>
]=])
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --view rvUser1 --format tabbed -o -)
set(by_name "${OUT}")
count_lines("${OUT}" rows)
string(REGEX MATCHALL "\tPlayCart\t" plays "${OUT}")
list(LENGTH plays play_rows)
if(rows LESS 3 OR NOT rows EQUAL play_rows)
  message(FATAL_ERROR "--view rvUser1: ${rows} rows, ${play_rows} of them PlayCart:\n${OUT}")
endif()
# sorted on Late, descending: each row at least a minute late, none later than the one before
function(seconds hms var)
  string(REGEX MATCH "^([0-9][0-9]):([0-9][0-9]):([0-9][0-9])$" m "${hms}")
  math(EXPR s "${CMAKE_MATCH_1} * 3600 + ${CMAKE_MATCH_2} * 60 + ${CMAKE_MATCH_3}")
  set(${var} ${s} PARENT_SCOPE)
endfunction()
string(REGEX MATCHALL "[0-9:]+\t[0-9:]+\tPlayCart" pairs "${OUT}")
set(previous 999999)
foreach(p IN LISTS pairs)
  string(REPLACE "\t" ";" parts "${p}")
  list(GET parts 0 real)
  list(GET parts 1 logged)
  seconds(${real} r)
  seconds(${logged} l)
  math(EXPR late "${r} - ${l}")
  if(late LESS 60 OR late GREATER previous)
    message(FATAL_ERROR "--view rvUser1: row ${p} out of order or not late:\n${OUT}")
  endif()
  set(previous ${late})
endforeach()
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --view "late spots" --format tabbed -o -)
if(NOT OUT STREQUAL by_name)
  message(FATAL_ERROR "--view by title differs from --view by name")
endif()
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format tabbed -o -
    --where "Status <> 'ok' AND CartNo GLOB '[0-9]*'")
count_lines("${OUT}" rows)
if(NOT rows EQUAL 4 OR OUT MATCHES "\tok\r?\n")
  message(FATAL_ERROR "--where: expected the 4 rows not ok with a numeric cart, got:\n${OUT}")
endif()
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --where "Late >= 60 AND Channel = 5" -o -)
expect_match("${OUT}" "PlayCart" "--where on a calculated field")
run(2 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --where "Stauts = 1" -o -)
expect_match("${ERR}" "^tallyvox-cli: --where: Error in the expression: no such column: Stauts \\(at character 1\\)\n$" "bad --where")
run(2 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --where "1) FROM ReportRows UNION SELECT (2" -o -)
expect_match("${ERR}" "must be a single expression" "a second query")
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --where "0" -o -)
expect_match("${ERR}" "No matching audit data was found." "nothing passes --where")
# one function call cannot run past the budget: refused at once with SQLite's message
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03
    --where "length(printf('%.*c', 2147483647, CartNo)) > 0" -o -)
expect_match("${ERR}" "Error in the expression: string or blob too big" "--where past the value length")
# a range reads the multi-day store
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 --to 2019-11-03 --view rvUser1 -o -)
expect_match("${ERR}" "view rvUser1 not found .*vxAuditMDViews.xml" "no multi-day view")
file(WRITE "${WORK}/demo/vxAuditMDViews.xml" [=[<TallyvoxDataViews version="1">
  <View name="rvUser1" title="Channel 5 by day" filterExpression="Channel = 5" groupField="DateField">
    <Field name="DateField"/><Field name="RealTime" format="hh:nn:ss"/><Field name="CartNo"/>
  </View>
</TallyvoxDataViews>
]=])
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 --to 2019-11-03 --view rvUser1
    --format tabbed -o -)
string(REGEX MATCHALL "\t5\t[^\n]*\n" fives "${OUT}")
list(LENGTH fives five_rows)
count_lines("${OUT}" rows)
if(rows LESS 2 OR NOT rows EQUAL five_rows)
  message(FATAL_ERROR "multi-day view on channel 5: ${rows} rows, ${five_rows} on channel 5:\n${OUT}")
endif()
# a damaged store: a warning, the built-in views still work, the file stays
file(WRITE "${WORK}/demo/vxAuditViews.xml" "<TallyvoxDataViews version=\"1\"><View")
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --view "Logged Items Only" -o -)
expect_match("${ERR}" "^tallyvox-cli: View store .*vxAuditViews.xml: damaged, ignored \\(not readable XML" "damaged store")
if(NOT EXISTS "${WORK}/demo/vxAuditViews.xml")
  message(FATAL_ERROR "the command-line tool moved the damaged store")
endif()

# summary: the day at a glance over the same rows as the report. The day
# daylight saving ends has its repeated hour twice; a range names the day
# without an audit file.
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format tabbed --template "Spots Only" -o -)
string(REGEX MATCHALL "\n" report_lines "${OUT}")
list(LENGTH report_lines report_rows)
run(0 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --template "Spots Only" --format json)
expect_match("${OUT}" "^\\{\"station\":\"KTVX 101.5 Tallahassee\",\"zone\":\"Eastern Standard Time\",\"template\":\"Spots Only\"" "summary json head")
expect_match("${OUT}" "\"total\":\\{\"rows\":${report_rows}," "summary rows equal the report's")
run(0 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03)
expect_match("${OUT}" "\n01 \\(2\\) +[0-9]+" "summary repeated hour")
expect_match("${OUT}" "\nBy status:\n  ok +[0-9]+\n" "summary statuses")
run(0 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format csv)
string(REGEX MATCHALL "\n2019-11-03," csv_hours "${OUT}")
list(LENGTH csv_hours csv_hour_count)
if(NOT csv_hour_count EQUAL 25)
  message(FATAL_ERROR "summary csv: ${csv_hour_count} hours, expected 25")
endif()
expect_match("${OUT}" "^\"Date\",\"Zone\",\"Hour\",\"SecondPass\",\"Skipped\",\"Missing\",\"Rows\",\"Breaks\",\"Music\",\"Remotes\",\"Spots\",\"other\",\"Problems\"\r?\n2019-11-03,\"Eastern Standard Time\",0," "summary csv header")
run(0 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-01 --to 2019-11-03)
expect_match("${OUT}" "\n2019-11-01   no audit file\n" "summary missing day")
run(2 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format xml)
run(2 summary --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --to 2019-11-01)
run(1 summary --home "${WORK}/demo" --station "No Such Station" --date 2019-11-03)

# damaged audit files: named on standard error; a cut file still gives its
# whole records and the one cut in its last texts, a file with nothing
# readable exits 1
set(AUDIT "${WORK}/demo/audit/KTVX")
execute_process(COMMAND truncate -s -5 "${AUDIT}/110319S7.ADT" RESULT_VARIABLE rc)
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format tabbed -o -)
expect_match("${ERR}" "tallyvox-cli: The audit file .*110319S7.ADT ends inside a record; its last record \\(([0-2][0-9]:[0-5][0-9]:[0-5][0-9])\\) has a shortened text.\n"
             "cut file")
string(REGEX MATCH "its last record \\(([0-9:]+)\\)" cut_sentence "${ERR}")
set(cut_time "${CMAKE_MATCH_1}")
expect_match("${OUT}" "\n[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\t" "cut file rows")
execute_process(COMMAND printf "AAAAAAAAAAAAAAAAA\\377\\377\\377\\377\\377\\377"
                OUTPUT_FILE "${AUDIT}/110219S7.ADT" RESULT_VARIABLE rc)
run(1 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 -o "${WORK}/y.RPT")
expect_match("${ERR}" "tallyvox-cli: The audit file .*110219S7.ADT has no readable records \\(1 record of unknown type\\).\n$"
             "garbage file")
file(WRITE "${AUDIT}/110119S7.ADT" "")
run(0 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-01 --to 2019-11-03 --format csv -o -)
expect_match("${ERR}" "tallyvox-cli: The audit file for 11/01/2019 holds no records.\ntallyvox-cli: The audit file for 11/02/2019 has no readable records \\(1 record of unknown type\\).\ntallyvox-cli: The audit file for 11/03/2019 ends inside a record; its last record \\(${cut_time}\\) has a shortened text.\n"
             "damaged days")

# the printed report as PDF, with no display: one day landscape, a range portrait
file(WRITE "${AUDIT}/110219S7.ADT" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                  ${CLI} report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-02 --to 2019-11-03
                  --format pdf --orientation portrait --title "Nightly proof" -o "${WORK}/range.pdf"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdf range: exit ${rc}\n${err}")
endif()
expect_match("${err}" "rows on [0-9]+ pages? written to .*range.pdf\n$" "pdf message")
if(err MATCHES "XDG_RUNTIME_DIR|QStandardPaths")
  message(FATAL_ERROR "pdf job printed Qt noise:\n${err}")
endif()
file(READ "${WORK}/range.pdf" head LIMIT 5)
expect_match("${head}" "^%PDF-" "pdf file")
find_program(PDFTOTEXT pdftotext)
if(PDFTOTEXT)
  execute_process(COMMAND ${PDFTOTEXT} -layout "${WORK}/range.pdf" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  expect_match("${text}" "Nightly proof \\[November 02, 2019 - November 03, 2019\\]" "pdf title")
  expect_match("${text}" "Page 1 of [0-9]+" "pdf page numbers")
endif()
# The PDF names itself: the title given, the program as author and creator.
find_program(PDFINFO pdfinfo)
if(PDFINFO)
  execute_process(COMMAND ${PDFINFO} "${WORK}/range.pdf" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  expect_match("${info}" "Title: +Nightly proof\n" "pdf document title")
  expect_match("${info}" "\nAuthor: +Tallyvox\n" "pdf document author")
  expect_match("${info}" "\nSubject: +Audit report for [^\n]+, 11/02/2019 - 11/03/2019\n" "pdf document subject")
  # The paper: named by --page-size, else the locale's (LC_PAPER).
  foreach(paper "legal;LC_PAPER=C;1008 x 612" "a4;LC_PAPER=en_US.UTF-8;842 x 595" "-;LC_PAPER=en_US.UTF-8;792 x 612"
                "-;LC_PAPER=de_DE.UTF-8;842 x 595")
    list(GET paper 0 size)
    list(GET paper 1 locale)
    list(GET paper 2 points)
    set(option)
    if(NOT size STREQUAL "-")
      set(option --page-size ${size})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANG ${locale}
                      ${CLI} report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format pdf ${option}
                      -o "${WORK}/paper.pdf" RESULT_VARIABLE rc ERROR_QUIET)
    execute_process(COMMAND ${PDFINFO} "${WORK}/paper.pdf" OUTPUT_VARIABLE info)
    expect_match("${info}" "Page size: +${points} pts" "paper ${size} ${locale}")
  endforeach()
endif()
run(2 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --format pdf --orientation sideways -o "${WORK}/x.pdf")
run(2 report --home "${WORK}/demo" --station "${KTVX}" --date 2019-11-03 --title "T" -o "${WORK}/x.RPT")

# find: the three stations of the demo folder over the end of daylight saving
# in Tallahassee (KTVX's file of 11/02 is the empty one written above).
run(0 find --home "${WORK}/demo" --customer coke01 --date 2019-11-02 --to 2019-11-03 --format tabbed)
expect_match("${OUT}" "^Station\tDate\tRealTime\tLogTime\tAction\t" "find header")
expect_match("${OUT}" "\n2TVX Sydney\t2019-11-03\t[0-9:]+\t[0-9:]*\tPlayCart\t[^\n]*\tCOKE01\t" "find row")
expect_match("${ERR}" "holds no records" "find names the empty file")
expect_match("${ERR}" "rows? found in 6 audit files \\(2TVX Sydney: [1-9][0-9]*, KPHX Phoenix: [0-9]+, KTVX 101\\.5 Tallahassee: [0-9]+\\)" "find counts")
run(0 find --home "${WORK}/demo" --cart "3###,5###" --date 2019-11-03 --station "KPHX Phoenix" --format json)
expect_match("${OUT}" "^\\[\n  {\"Station\":\"KPHX Phoenix\",\"Date\":\"2019-11-03\",\"Zone\":\"US Mountain Standard Time\",\"RealTime\":" "find json")
if(OUT MATCHES "2TVX|KTVX")
  message(FATAL_ERROR "find --station searched other stations:\n${OUT}")
endif()
run(1 find --home "${WORK}/demo" --cart 3712 --date 2019-10-01 --to 2019-10-02)
expect_match("${ERR}" "0 rows found in 0 audit files .*6 station days without an audit file" "find nothing")
run(2 find --home "${WORK}/demo" --cart 371 --date 2019-11-03)
expect_match("${ERR}" "Cart mask 371: Mask must be 4 characters long" "find bad mask")
run(2 find --home "${WORK}/demo" --cart 3712 --customer COKE01 --date 2019-11-03)
run(2 find --home "${WORK}/demo" --cart 3712)
run(1 find --home "${WORK}/demo" --cart 3712 --date 2019-11-03 --station "No Such Station")

# affidavit: CSV and PDF.
run(0 affidavit --home "${WORK}/demo" --agency MCCANN --date 2019-11-02 --to 2019-11-03 -o "${WORK}/aff.csv")
file(READ "${WORK}/aff.csv" csv)
expect_match("${csv}" "^\"Station\",\"Date\",\"Zone\",\"Time\",\"Cart\",\"Description\",\"Length\",\"Customer\",\"Agency\",\"Status\",\"Aired\"\r?\n\"2TVX Sydney\",\"2019-11-0[23]\",\"AUS Eastern Standard Time\",\"[0-9:]+\",\"3[0-9]+\",[^\n]*\"McCann NY\",\"[^\"]+\",\"(Yes|No)\"\r?\n" "affidavit csv")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                  ${CLI} affidavit --home "${WORK}/demo" --customer COKE01 --date 2019-11-02 --to 2019-11-03
                  -o "${WORK}/aff.pdf"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "affidavit pdf: exit ${rc}\n${err}")
endif()
expect_match("${err}" "airings on [0-9]+ pages? written to .*aff.pdf\n$" "affidavit message")
if(PDFTOTEXT)
  execute_process(COMMAND ${PDFTOTEXT} -layout "${WORK}/aff.pdf" - OUTPUT_VARIABLE text)
  expect_match("${text}" "Affidavit of Performance" "affidavit title")
  expect_match("${text}" "KPHX Phoenix - Customer COKE01" "affidavit station header")
  expect_match("${text}" "For KTVX 101\\.5 Tallahassee \\(KTVX-FM\\)" "affidavit signature block")
endif()
run(2 affidavit --home "${WORK}/demo" --customer COKE01 --date 2019-11-02 --to 2019-11-03 -o "${WORK}/aff.txt")
run(2 affidavit --home "${WORK}/demo" --cart 3712 --date 2019-11-02 --to 2019-11-03 -o "${WORK}/aff.pdf")
run(1 affidavit --home "${WORK}/demo" --customer NOBODY --date 2019-11-02 --to 2019-11-03 -o "${WORK}/none.csv")
if(EXISTS "${WORK}/none.csv")
  message(FATAL_ERROR "an affidavit of nothing left a file")
endif()
