# Every test goes in through one of these functions, so that each links the
# shared test support and runs under the same settings.

# zenitrax_add_gtest(NAME SOURCES file... [LIBRARIES library...] [OWN_MAIN]
#                    [FILTER pattern] [ENVIRONMENT VAR=value...])
# A GoogleTest executable whose tests ctest lists one by one. OWN_MAIN: the
# sources bring their own main() (the window tests start a QApplication first).
# FILTER: only the tests matching it are listed.
function(zenitrax_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "FILTER" "SOURCES;LIBRARIES;ENVIRONMENT")
  add_executable(${name} ${arg_SOURCES})
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE zenitrax_testsupport ${arg_LIBRARIES} ${gtest})
  # g++ 12 reports string concatenations with literals as overlapping copies
  # (a known false positive of its -Wrestrict at -O2).
  target_compile_options(${name} PRIVATE -Wno-restrict)
  # Real recordings are read where they lie, outside the project; the tests
  # that need them say so when they are absent.
  target_compile_definitions(${name} PRIVATE ZENITRAX_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/../shared/nmea-samples"
                                             ZENITRAX_RINEX_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/../shared/rinex-samples")
  set(filter)
  if(arg_FILTER)
    set(filter TEST_FILTER "${arg_FILTER}")
  endif()
  # Quoted whole: an environment of several variables is a list of its own.
  if(arg_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter})
  endif()
endfunction()

# zenitrax_add_gtest_run(NAME EXECUTABLE FILTER pattern [ENVIRONMENT VAR=value...])
# One more ctest entry that runs the tests of a GoogleTest executable matching
# the filter at once, under an environment of its own (a scale factor).
function(zenitrax_add_gtest_run name executable)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILTER" "ENVIRONMENT")
  add_test(NAME ${name} COMMAND ${executable} --gtest_filter=${arg_FILTER})
  if(arg_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
endfunction()

# zenitrax_add_test_program(NAME SOURCES file... [LIBRARIES library...])
# A helper program that script tests run (a pseudo-terminal feeder, a TCP server).
function(zenitrax_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE zenitrax_testsupport ${arg_LIBRARIES})
endfunction()

# zenitrax_add_script_test(NAME SCRIPT [ARGS argument...] [TIMEOUT seconds]
#                          [SKIP_RETURN_CODE code])
# A shell script under tests/ (it sources tests/support/testlib.sh), run with
# ARGS. SKIP_RETURN_CODE: the status by which it says it was skipped.
function(zenitrax_add_script_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT;SKIP_RETURN_CODE" "ARGS")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/${script} ${arg_ARGS})
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(DEFINED arg_SKIP_RETURN_CODE)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${arg_SKIP_RETURN_CODE})
  endif()
endfunction()
