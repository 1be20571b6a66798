# The character-data formatter over the core library's character sets, the
# markup tokenizer's reference scan and the HTML entity table:
#   build-fuzz/fuzz/fuzz_cdata_formatter -max_len=1024 fuzz/corpus/cdata_formatter
file(GLOB cdata_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/tova_reader.cpp ${libtova}/reader/tova_xxml*.cpp)
set(netdoc ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc)
nx_fuzz_target(fuzz_cdata_formatter fuzz_cdata_formatter.cpp ${cdata_sources}
  ${netdoc}/tova_cdata.cpp ${netdoc}/tova_html_tables.cpp)
