# The settings record: save and load through the module's table.
add_executable(settings_text_tests settings_text_test.cpp settings_text_reference.cpp)
target_link_libraries(settings_text_tests PRIVATE test_support GTest::gtest_main)
stripewash_gtest(settings_text_tests)
