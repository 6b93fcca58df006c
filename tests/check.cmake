# stripehost check against deliberately broken modules and against ours:
# the native tree's shared objects here, a Windows tree's DLLs below.
if(NOT WIN32)
  set(broken_modules wrong_sync_word second_export swapped_load_save reads_past_last_row hangs_on_thin_band
      crashes_on_destroy_null plain_arithmetic stored_darkness_divided shown_darkness_factored stored_boost_divided
      destroy_frees_nothing slow_renderer prints_on_stdout sixteen_bit_rows halves_by_shift ignores_lost_controls
      crashes_on_wide_frames accepts_only_one crashes_in_the_panel leaves_save_empty forges_the_verdict
      forks_on_load forks_in_create takes_3gb_in_create draws_no_bands_past_16_bits logs_on_descriptor_3
      crashes_on_load servers_without_end servers_wild_pointer describes_itself_at_length forks_and_hangs_on_load)
  foreach(broken IN LISTS broken_modules)
    stripewash_broken_module(${broken})
    list(APPEND broken_targets broken_${broken})
  endforeach()

  add_executable(check_tests check_test.cpp)
  target_link_libraries(check_tests PRIVATE GTest::gtest_main)
  target_compile_definitions(check_tests PRIVATE
    STRIPEHOST_PATH="$<TARGET_FILE:stripehost>"
    OUR_MODULE_PATH="$<TARGET_FILE:stripewash>"
    BROKEN_MODULES_DIR="${CMAKE_BINARY_DIR}/broken_modules")
  add_dependencies(check_tests stripehost stripewash ${broken_targets})
  if(STRIPEWASH_SANITIZE)
    # valgrind cannot run a sanitized program.
    target_compile_definitions(check_tests PRIVATE STRIPEHOST_SANITIZED=1)
    # A check's process that a broken module crashes must die by the signal,
    # as it does without the sanitizer.
    stripewash_gtest(check_tests ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:detect_leaks=1")
  else()
    stripewash_gtest(check_tests)
  endif()
endif()

# The Windows DLLs through the native stripehost, which runs this tree's
# checker under wine: ours passes, modules broken on purpose for this
# machine fail on the check that names their fault.
set(STRIPEHOST_NATIVE "" CACHE FILEPATH "The native stripehost, which runs a Windows tree's checker under wine")
if(WIN32 AND STRIPEHOST_NATIVE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_library(broken_helper_dll SHARED broken_modules/helper_dll.c)
  set_target_properties(broken_helper_dll PROPERTIES PREFIX "" OUTPUT_NAME helper
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/broken_modules)
  set(windows_broken wrong_sync_word second_export hangs_on_thin_band crashes_on_destroy_null imports_a_helper_dll
      destroy_frees_nothing stored_boost_divided prints_on_stdout crashes_in_the_panel forges_the_verdict
      takes_3gb_in_create forks_on_load)
  foreach(broken IN LISTS windows_broken)
    stripewash_broken_module(${broken})
    list(APPEND windows_broken_targets broken_${broken})
  endforeach()
  target_link_libraries(broken_imports_a_helper_dll PRIVATE broken_helper_dll)

  add_test(NAME windows_check
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/windows_check_test.py
      --stripehost ${STRIPEHOST_NATIVE} --checker $<TARGET_FILE:stripehost_checker>
      --module $<TARGET_FILE:stripewash> --broken-modules ${CMAKE_BINARY_DIR}/broken_modules
      --wine-run ${STRIPEWASH_WINE_RUN} --wine-arch ${STRIPEWASH_WINE_ARCH} --wine-prefix ${STRIPEWASH_WINE_PREFIX}
      --project-version ${PROJECT_VERSION})
  add_custom_target(windows_check_modules ALL DEPENDS ${windows_broken_targets} stripehost_checker stripewash)
endif()
