# Windows programs of a cross build run through scripts/wine-run.sh, in a
# wine prefix of the tree's own whose architecture is STRIPEWASH_WINE_ARCH
# (a 32-bit prefix cannot start 64-bit programs, and the two must not share
# one). The script creates the prefix on first use.
set(STRIPEWASH_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(STRIPEWASH_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
get_filename_component(STRIPEWASH_WINE_RUN ${STRIPEWASH_WINE_RUN} ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STRIPEWASH_WINE_RUN} ${STRIPEWASH_WINE_ARCH} ${STRIPEWASH_WINE_PREFIX})
