# The cross trees run their tests through scripts/wine-run.sh: a program
# that fails there must fail its test. The wrapper's statuses, and a test
# bound to fail, run the way every other test of the tree runs.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_executable(exit_with_status exit_with_status.c)
  add_test(NAME wine_run_exit_status
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_run_test.sh ${STRIPEWASH_WINE_RUN} ${STRIPEWASH_WINE_ARCH}
      ${STRIPEWASH_WINE_PREFIX} $<TARGET_FILE:exit_with_status>)
  # Through the emulator, as windows_check is: these pass only by failing.
  add_test(NAME wine_run_failing_script_fails COMMAND Python3::Interpreter -c "import sys; sys.exit(1)")
  add_test(NAME wine_run_failing_program_fails COMMAND exit_with_status 1)
  set_tests_properties(wine_run_failing_script_fails wine_run_failing_program_fails PROPERTIES WILL_FAIL TRUE)
endif()
