# Regenerates the entity table into WORK and compares it with the committed one
# under SOURCE.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${PYTHON} ${SCRIPT} --out ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "entity table generator failed (${rc})")
endif()
set(table kernel/tova/libwww/netdoc/tova_html_entities.inc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/${table} ${WORK}/${table} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "${table} differs from what tools/html_entities/make_entities.py writes")
endif()
