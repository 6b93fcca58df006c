# stripehost check against deliberately broken modules and against ours.
# Native only: the validator forks a process per check.
if(NOT WIN32)
  set(broken_modules wrong_sync_word second_export swapped_load_save reads_past_last_row hangs_on_thin_band
      crashes_on_destroy_null plain_arithmetic)
  foreach(broken IN LISTS broken_modules)
    add_library(broken_${broken} MODULE broken_modules/${broken}.c)
    set_target_properties(broken_${broken} PROPERTIES
      PREFIX "" SUFFIX ".p" OUTPUT_NAME ${broken}
      C_VISIBILITY_PRESET hidden
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/broken_modules)
    target_compile_options(broken_${broken} PRIVATE -w)
    stripewash_unsanitized(broken_${broken})
    list(APPEND broken_targets broken_${broken})
  endforeach()

  add_executable(check_tests check_test.cpp)
  target_link_libraries(check_tests PRIVATE GTest::gtest_main)
  target_compile_definitions(check_tests PRIVATE
    STRIPEHOST_PATH="$<TARGET_FILE:stripehost>"
    OUR_MODULE_PATH="$<TARGET_FILE:stripewash>"
    BROKEN_MODULES_DIR="${CMAKE_BINARY_DIR}/broken_modules")
  add_dependencies(check_tests stripehost stripewash ${broken_targets})
  add_test(NAME check_tests COMMAND check_tests)
  if(STRIPEWASH_SANITIZE)
    # A check's process that a broken module crashes must die by the signal,
    # as it does without the sanitizer.
    set_tests_properties(check_tests PROPERTIES ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:detect_leaks=1")
  endif()
endif()
