# cmake -DHELP2MAN=<path> -DPROGRAM=<path> -DPAGE=<page.1> -DINCLUDES=<a.h2m|b.h2m>
#       [-DEXTRA=<option>] -DSOURCE_DIR=<dir> -P ManPage.cmake
# Writes <page.1>.gz from the program's --help and --version and the given sections. The page's
# date is the time of the source, so the same commit gives the same page on any day.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseHistory.cmake)
kj65_source_date_epoch(${SOURCE_DIR} epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(ENV{QT_QPA_PLATFORM} offscreen)
string(REPLACE "|" ";" includes "${INCLUDES}")
set(args --no-info --section=1 ${EXTRA})
foreach(i IN LISTS includes)
  list(APPEND args --include=${i})
endforeach()
get_filename_component(folder ${PAGE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${HELP2MAN} ${args} --output=${PAGE} ${PROGRAM} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
execute_process(COMMAND gzip -9nf ${PAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${PAGE}")
endif()
