# Run after a test program is linked: lists its tests and writes a CTest file with one
# test per suite ("folder/Suite", the program run with --gtest_filter=Suite.*).
# A process per test cost more than most tests themselves (Qt and the program's start,
# a quarter of a second of CPU each); a suite's tests share one process, as when the
# program runs by hand, and a failure's output names the test.
#
# A suite whose tests skipped (none failing) shows as skipped: the program then ends
# with SKIP_RETURN_CODE.
#
#   cmake -D PROGRAM=... -D FOLDER=... -D WORKING_DIRECTORY=... -D ENVIRONMENT=...
#         -D SKIP_RETURN_CODE=... -D OUTPUT=... -P gtestsuites.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()
# A suite's line starts at the margin ("Suite." or "Suite.  # TypeParam = ..."); the
# tests below it are indented. Semicolons (in parameter values) would split the lines.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
set(script "")
foreach(suite IN LISTS suites)
  set(test "${FOLDER}/${suite}")
  string(APPEND script
    "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] SKIP_RETURN_CODE ${SKIP_RETURN_CODE})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
