# The core's folders are layers: each may include its own headers and those of
# the layers below it, never one above it or beside it, and nothing in the
# core includes Qt.
#
#   cmake -DSOURCE_DIR=<src/core> -P CoreLayers.cmake
#
# util          the standard library and the platform only
# eventlog      util
# engine        util, eventlog                (audit files, local time)
# settings      util, eventlog                (INI file, stations, zone catalog)
# report        util, eventlog, engine, settings
# demo          everything above              (the demo program folder)
# archive       util, eventlog, engine, settings, report (the group archive)
# Folders not named here are not checked.
set(allowed_util util)
set(allowed_eventlog util eventlog)
set(allowed_engine util eventlog engine)
set(allowed_settings util eventlog settings)
set(allowed_report util eventlog engine settings report)
set(allowed_demo util eventlog engine settings report demo)
set(allowed_archive util eventlog engine settings report archive)

set(faults "")
foreach(layer util eventlog engine settings report demo archive)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"core/([A-Za-z0-9_]+)/")
        list(FIND allowed_${layer} ${CMAKE_MATCH_1} found)
        if(found EQUAL -1)
          string(APPEND faults "${file}: ${layer} includes ${CMAKE_MATCH_1}: ${line}\n")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<Q")
        string(APPEND faults "${file}: the core includes Qt: ${line}\n")
      endif()
    endforeach()
  endforeach()
  list(LENGTH files count)
  if(count EQUAL 0)
    string(APPEND faults "${SOURCE_DIR}/${layer}: no sources found\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The core's layers are crossed:\n${faults}")
endif()
message(STATUS "core layers: every include stays in its layer or below")
