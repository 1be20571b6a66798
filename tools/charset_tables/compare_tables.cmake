# Regenerates the character-set tables into WORK and compares them with the
# committed ones under SOURCE: those of make_tables.py, or TABLES (a list
# separated by "|") when given.
if(NOT TABLES)
  set(TABLES kernel/tova/libtova/i18n/tova_i18n_japanese_tables.inc kernel/tova/libtova/i18n/tests/tova_i18n_jis_cells.inc
             kernel/tova/libtova/i18n/tova_i18n_unicode_tables.inc
             kernel/tova/libtova/i18n/tova_i18n_chinese_tables.inc)
else()
  string(REPLACE "|" ";" TABLES "${TABLES}")
endif()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${PYTHON} ${SCRIPT} --out ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "table generator failed (${rc})")
endif()
foreach(table IN LISTS TABLES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/${table} ${WORK}/${table} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${table} differs from what ${SCRIPT} writes")
  endif()
endforeach()
