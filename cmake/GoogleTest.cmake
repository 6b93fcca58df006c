# GoogleTest through CMake's FindGTest. A cross build has no system copy:
# scripts/build.sh builds Debian's googletest sources for the target first
# and names the result with GTest_DIR.
find_package(GTest REQUIRED)
