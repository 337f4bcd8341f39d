# Runs `nightrescue scenario` on files and compares its standard output and exit code with what is
# expected, for the runner's own scenarios that must fail in a given way.
#   -DNR=<binary> -DDIR=<working dir> [-DCONTENT=<content folder>] -DFILES=<a,b>
#   -DEXPECTED=<file of the exact output> -DCODE=<exit code>
string(REPLACE "," ";" FILES "${FILES}")
set(content_args)
if(CONTENT)
  set(content_args --content ${CONTENT})
endif()
execute_process(COMMAND ${NR} scenario ${FILES} ${content_args} WORKING_DIRECTORY ${DIR}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} want)
if(NOT code STREQUAL "${CODE}")
  message(FATAL_ERROR "exit code ${code}, expected ${CODE}\n--- output:\n${out}")
endif()
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output differs\n--- expected:\n${want}\n--- found:\n${out}")
endif()
