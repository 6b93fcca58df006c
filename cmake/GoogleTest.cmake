# GoogleTest through CMake's FindGTest. A cross build has no system copy:
# scripts/build.sh builds Debian's googletest sources for the target first
# and names the result with GTest_DIR.
find_package(GTest REQUIRED)

# Each test case runs in a process of its own under a time limit, so a case
# that hangs or crashes costs only itself. The cases are listed when ctest
# runs, not at build time, so a cross build lists them through its emulator
# (wine) then.
include(GoogleTest)
set(STRIPEWASH_TEST_TIMEOUT 120 CACHE STRING "Seconds one test case may take")

# stripewash_gtest(TARGET [ENVIRONMENT ...]): registers every case of TARGET.
function(stripewash_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(environment ${arg_ENVIRONMENT})
  if(WIN32)
    list(APPEND environment "WINEDEBUG=-all")
  endif()
  set(properties TIMEOUT ${STRIPEWASH_TEST_TIMEOUT})
  if(environment)
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
