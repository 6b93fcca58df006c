# stripehost end to end: the built program and module, driven as a person
# or a script would drive them. Linux only, like stripehost.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # Module files off in one fixed word of the record, or in one operation.
  foreach(odd IN ITEMS "SYNC=0x12345678" "VERSION=3" "MACHINE=0x14c" "NO_DESTROY=1")
    string(REGEX REPLACE "=.*" "" word "${odd}")
    string(TOLOWER "${word}" word)
    add_library(odd_${word}_module MODULE stripehost/odd_record_module.c)
    target_compile_definitions(odd_${word}_module PRIVATE ODD_${odd})
    target_link_libraries(odd_${word}_module PRIVATE stripewash_abi)
    set_target_properties(odd_${word}_module PROPERTIES PREFIX "" SUFFIX ".p")
    list(APPEND odd_modules $<TARGET_FILE:odd_${word}_module>)
  endforeach()

  # A module that stores every row twice, the first time black.
  add_library(two_pass_module MODULE stripehost/two_pass_module.c)
  target_link_libraries(two_pass_module PRIVATE stripewash_abi)
  set_target_properties(two_pass_module PROPERTIES PREFIX "" SUFFIX ".p")

  # A module that leaves black pixels unstored, which the host cannot tell
  # from a right one: a frame must come out the same after any other.
  stripewash_broken_module(stores_no_black)

  add_test(NAME stripehost
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/stripehost_test.py
      --stripehost $<TARGET_FILE:stripehost> --odd-modules ${odd_modules}
      --two-pass-module $<TARGET_FILE:two_pass_module>
      --broken-modules $<TARGET_FILE:broken_reads_past_last_row> $<TARGET_FILE:broken_leaves_last_row>
        $<TARGET_FILE:broken_stores_no_black>)
endif()

if(NOT WIN32)
  # The terminal panel and the progress bar, in a terminal of tmux's.
  add_test(NAME stripehost_terminal
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/terminal_test.py
      --stripehost $<TARGET_FILE:stripehost>)
endif()

if(NOT WIN32)
  # The README's GNU parallel example, each shard started by parallel.
  add_test(NAME stripehost_scale_out
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/scale_out_test.py
      --stripehost $<TARGET_FILE:stripehost>)
endif()

if(NOT WIN32)
  # Frames of other formats and sample types, made by oiiotool on the fly.
  add_test(NAME stripehost_formats
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/formats_test.py
      --stripehost $<TARGET_FILE:stripehost>)
endif()

if(NOT WIN32 AND STRIPEWASH_SANITIZE)
  # A sanitized build's memory holds the sanitizer's own as well: the tests
  # that weigh a run's peak memory leave it unweighed.
  set_tests_properties(stripehost stripehost_formats PROPERTIES ENVIRONMENT STRIPEHOST_SANITIZED=1)
endif()

if(NOT WIN32)
  # PNG frames read by our own image data reader beside their interlaced
  # twins, which libspng reads; damaged ones refused in libspng's words.
  add_test(NAME stripehost_png_read
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/png_read_test.py
      --stripehost $<TARGET_FILE:stripehost>)
endif()
