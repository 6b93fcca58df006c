# The layout check itself, on copies of the tree with a fault put in each.
if(NOT WIN32)
  add_test(NAME layout COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layout/layout_test.sh)
endif()
