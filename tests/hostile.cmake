# stripehost render on hostile input and output files, as a table. Linux
# only, like stripehost.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME hostile_files
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/hostile_files_test.py --stripehost $<TARGET_FILE:stripehost>)
endif()
