# stripehost preview in headless Chromium through puppeteer-core, installed
# from its lock file into the build tree. Linux only, like stripehost.
if(NOT WIN32)
  add_test(NAME stripehost_preview
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/preview/run.sh
      --stripehost $<TARGET_FILE:stripehost> --work ${CMAKE_CURRENT_BINARY_DIR}/preview)
  set_tests_properties(stripehost_preview PROPERTIES TIMEOUT 600)
endif()
