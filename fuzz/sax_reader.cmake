# The SAX XML reader over the markup tokenizer, the character-data formatter
# and the core library they use:
#   build-fuzz/fuzz/fuzz_sax_reader -max_len=4096 fuzz/corpus/sax_reader
set(sax_kernel ${PROJECT_SOURCE_DIR}/kernel/tova)
file(GLOB sax_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${libtova}/wbxml/*.cpp
  ${sax_kernel}/libxml/sax/*.cpp)
list(FILTER sax_sources EXCLUDE REGEX "/(tova_)?(inetmsg|recognizers|paratokenizer)[^/]*$")
nx_fuzz_target(fuzz_sax_reader fuzz_sax_reader.cpp ${sax_sources} ${sax_kernel}/libwww/netdoc/tova_cdata.cpp
  ${sax_kernel}/libwww/netdoc/tova_html_tables.cpp ${sax_kernel}/libxml/sax/tests/sax_trace.cpp)
target_include_directories(fuzz_sax_reader PRIVATE ${sax_kernel}/libxml/sax/tests)
