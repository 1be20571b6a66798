# Regenerates the character-set tables into WORK and compares them with the
# committed ones under SOURCE.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${PYTHON} ${SCRIPT} --out ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "table generator failed (${rc})")
endif()
foreach(table kernel/tova/libtova/i18n/tova_i18n_japanese_tables.inc kernel/tova/libtova/i18n/tests/tova_i18n_jis_cells.inc
              kernel/tova/libtova/i18n/tova_i18n_unicode_tables.inc
              kernel/tova/libtova/i18n/tova_i18n_chinese_tables.inc)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/${table} ${WORK}/${table} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${table} differs from what tools/charset_tables/make_tables.py writes")
  endif()
endforeach()
