# Writes stripehost's manual pages into OUT with help2man, from the
# program's own --help and --version: stripehost.1 and one page for each
# command its --help lists, stripehost-COMMAND.1, named by its summary.
#   cmake -DSTRIPEHOST=PATH -DHELP2MAN=PATH -DOUT=DIR -P man_pages.cmake
execute_process(COMMAND ${STRIPEHOST} --version OUTPUT_VARIABLE version_line OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${STRIPEHOST} --version failed")
endif()
# The first line names stripehost; a second, the module found beside it.
string(REGEX REPLACE "\n.*" "" version_line "${version_line}")
string(REGEX REPLACE "^stripehost " "" version "${version_line}")
execute_process(COMMAND ${STRIPEHOST} --help OUTPUT_VARIABLE help)
string(REGEX MATCHALL "\n  [a-z]+ +[^\n]+" lines "${help}")
file(MAKE_DIRECTORY ${OUT}/wrappers)

set(pages "stripehost(1)")
set(commands)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([a-z]+) +(.*)$" "\\1" name "${line}")
  list(APPEND commands ${name})
  list(APPEND pages "stripehost-${name}(1)")
endforeach()
list(JOIN pages ", " see_also)
file(WRITE ${OUT}/see_also.h2m "[SEE ALSO]\n${see_also}\n")

function(manual page program name)
  execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=${name}"
    "--version-string=${page} ${version}" --include=${OUT}/see_also.h2m --output=${OUT}/${page}.1 ${program}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man could not write ${page}.1")
  endif()
endfunction()

manual(stripehost ${STRIPEHOST} "load and drive a stripewash image-filter module like its renderer")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([a-z]+) +(.*)$" "\\1" name "${line}")
  string(REGEX REPLACE "^\n  ([a-z]+) +(.*)$" "\\2" summary "${line}")
  # help2man runs the program it documents: one that is the command.
  set(wrapper ${OUT}/wrappers/stripehost-${name})
  file(WRITE ${wrapper} "#!/bin/sh\nexec \"${STRIPEHOST}\" ${name} \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  manual(stripehost-${name} ${wrapper} "${summary}")
endforeach()
