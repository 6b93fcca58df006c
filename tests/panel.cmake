# The options panel, through the module's interface server, against the
# host's scripted panel, message and lookup services.
add_executable(panel_tests panel_test.cpp)
target_link_libraries(panel_tests PRIVATE test_support GTest::gtest_main)
stripewash_gtest(panel_tests)
