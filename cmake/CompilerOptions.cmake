# Options every target of the project shares.

# A double product must be rounded to double before it is truncated: the
# x87's extended intermediates turn 100 x 0.99 into 98. SSE2 arithmetic is
# exact IEEE double on i386, and no multiply-add may fuse two roundings.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
add_compile_options(-ffp-contract=off)

# No path of the checkout or the build tree in a shipped file or its debug
# file (debug information, __FILE__): two clones build the same bytes.
if(WIN32)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()

# clang's -Wconversion also flags every signed index into a vector, which
# would bury the narrowing conversions it is here for.
add_compile_options(-Wall -Wextra -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-sign-conversion)
endif()
if(STRIPEWASH_WERROR)
  add_compile_options(-Werror)
endif()

if(WIN32)
  # Everything from the C and C++ runtimes linked in: the files import
  # only Windows system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# STRIPEWASH_SANITIZE, e.g. "address,undefined,float-cast-overflow" (gcc's
# "undefined" leaves out out-of-range float to int conversions): every target
# instrumented, and the first report ends the program with a failure.
set(STRIPEWASH_SANITIZE "" CACHE STRING "Sanitizers to build every target with")
if(STRIPEWASH_SANITIZE)
  add_compile_options(-fsanitize=${STRIPEWASH_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${STRIPEWASH_SANITIZE})
endif()

# A deliberately faulty test module must fail its own way (a crash by its
# signal, its own exports), not as a sanitizer reports it: built plain.
function(stripewash_unsanitized target)
  if(STRIPEWASH_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# The module's own code: position-independent for the module file, hidden
# but for the one export, and free of exceptions and RTTI, so no C++
# machinery can reach the boundary.
function(stripewash_module_code target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  # The Windows module ships stripped; this is what its separate debug file
  # keeps.
  if(WIN32)
    target_compile_options(${target} PRIVATE -g)
  endif()
endfunction()
