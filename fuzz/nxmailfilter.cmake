# The HTML-mail filter over the markup tokenizer and the reader framework:
#   build-fuzz/fuzz/fuzz_nxmailfilter -max_len=4096 fuzz/corpus/nxmailfilter
file(GLOB nxmailfilter_reader_sources CONFIGURE_DEPENDS ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp)
list(FILTER nxmailfilter_reader_sources EXCLUDE REGEX "/(tova_)?(inetmsg|paratokenizer|wbxmltokenizer|recognizers)[^/]*$")
nx_fuzz_target(fuzz_nxmailfilter fuzz_nxmailfilter.cpp ${PROJECT_SOURCE_DIR}/kernel/package/brek/tova_nxmailfilter.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/charref/tova_brek2_charref.cpp
  ${libtova}/clib/tova_clib_slice.cpp ${libtova}/clib/tova_clib_cstring.cpp ${libtova}/clib/tova_clib_memory.cpp
  ${libtova}/clib/tova_clib_isctype.cpp ${libtova}/coll/tova_coll_buffer.cpp ${libtova}/coll/tova_coll_hash.cpp ${libtova}/coll/tova_coll_vbag.cpp ${nxmailfilter_reader_sources}
  ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc/tova_html_tables.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc/tova_xxml.cpp
  ${PROJECT_SOURCE_DIR}/kernel/generations/brek09-1st/generation.cpp)
