# Where an install puts the program and the module, under the prefix: the
# program finds the module there from its own folder.
set(STRIPEHOST_PROGRAM_DESTINATION bin)
set(STRIPEWASH_MODULE_DESTINATION lib/stripewash)
