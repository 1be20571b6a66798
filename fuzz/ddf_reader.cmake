# The operator downloaders' descriptor reader over the SAX XML reader, the URL
# split and the core library they use:
#   build-fuzz/fuzz/fuzz_ddf_reader -max_len=65536 fuzz/corpus/ddf_reader
set(ddf_kernel ${PROJECT_SOURCE_DIR}/kernel/tova)
file(GLOB ddf_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${ddf_kernel}/libxml/sax/*.cpp ${ddf_kernel}/libxml/ddf/*.cpp
  ${ddf_kernel}/libinet/tova_url*.cpp ${ddf_kernel}/libinet/tova_idn*.cpp)
list(FILTER ddf_sources EXCLUDE REGEX "/(tova_)?(inetmsg|recognizers|paratokenizer)[^/]*$")
nx_fuzz_target(fuzz_ddf_reader fuzz_ddf_reader.cpp ${ddf_sources} ${ddf_kernel}/libwww/netdoc/tova_cdata.cpp
  ${ddf_kernel}/libwww/netdoc/tova_html_tables.cpp)
