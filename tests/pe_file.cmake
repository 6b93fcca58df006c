# The PE reader on real Windows files, in the native tree.
if(NOT WIN32)
  add_executable(pe_file_tests pe_file_test.cpp)
  target_link_libraries(pe_file_tests PRIVATE stripehost_module_file GTest::gtest_main)
  target_compile_definitions(pe_file_tests PRIVATE PE_FILES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/pe_files")
  stripewash_gtest(pe_file_tests)
endif()
