# Starts or ends the Wine session the cases run in:
#   cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DACTION=start|stop -P wine_session.cmake
#
# A wine process that starts a session hands its output streams to the
# wineserver and the services it launches, so ctest would wait for the whole
# session to end after every case. The session is started here instead, with
# its output in a log, and kept alive between cases; the first start also
# makes the prefix, which takes seconds.
if(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
  return()
endif()

file(MAKE_DIRECTORY ${PREFIX})
set(log ${PREFIX}/session.log)
execute_process(COMMAND ${WINESERVER} -p30 OUTPUT_FILE ${log} ERROR_FILE ${log})
if(EXISTS ${PREFIX}/system.reg)
  execute_process(COMMAND ${WINE} cmd /c exit INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
                  RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${WINE} wineboot --init INPUT_FILE /dev/null OUTPUT_FILE ${log} ERROR_FILE ${log}
                  RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  file(READ ${log} text)
  message(FATAL_ERROR "cannot start Wine in ${PREFIX}:\n${text}")
endif()
