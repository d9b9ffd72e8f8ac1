# cmake -DSCDOC=... -DGZIP=... -DSOURCE=page.scd -DROFF=page -P make_man_page.cmake
# Makes the roff page ROFF from the scdoc SOURCE, and ROFF.gz beside it
# (without a name or time stamp inside, so the same page gives the same bytes).
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${ROFF} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${ROFF})
  message(FATAL_ERROR "scdoc could not make ${ROFF} from ${SOURCE}")
endif()
execute_process(COMMAND ${GZIP} -9 -n -c ${ROFF} OUTPUT_FILE ${ROFF}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${ROFF}")
endif()
