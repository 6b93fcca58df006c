# stripehost stream in ffmpeg pipelines, against render on the same frames.
# Linux only, like stripehost.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # A module that damages every frame by leaving its last row unwritten.
  stripewash_broken_module(leaves_last_row)

  add_test(NAME stripehost_stream
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/stripehost/stream_test.py
      --stripehost $<TARGET_FILE:stripehost>
      --broken-modules $<TARGET_FILE:broken_reads_past_last_row> $<TARGET_FILE:broken_leaves_last_row>)
endif()
