# stripehost stream in ffmpeg pipelines, against render on the same frames.
# Linux only, like stripehost.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # A module that damages every frame by leaving its last row unwritten.
  add_library(broken_leaves_last_row MODULE broken_modules/leaves_last_row.c)
  set_target_properties(broken_leaves_last_row PROPERTIES
    PREFIX "" SUFFIX ".p" OUTPUT_NAME leaves_last_row
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/broken_modules)
  target_compile_options(broken_leaves_last_row PRIVATE -w)
  target_link_libraries(broken_leaves_last_row PRIVATE stripewash_abi)
  stripewash_unsanitized(broken_leaves_last_row)

  add_test(NAME stripehost_stream
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/stream_test.py
      --stripehost $<TARGET_FILE:stripehost>
      --broken-modules $<TARGET_FILE:broken_reads_past_last_row> $<TARGET_FILE:broken_leaves_last_row>)
endif()
