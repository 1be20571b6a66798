# The binary XML reader over the WBXML tokenizer, with the test kit's codes
# as its resolver (the sources of the SAX reader's target):
#   build-fuzz/fuzz/fuzz_wbxml_reader -max_len=4096 fuzz/corpus/wbxml_reader
nx_fuzz_target(fuzz_wbxml_reader fuzz_wbxml_reader.cpp ${sax_sources} ${sax_kernel}/libwww/netdoc/tova_cdata.cpp
  ${sax_kernel}/libwww/netdoc/tova_html_tables.cpp ${sax_kernel}/libxml/sax/tests/wbxml_support.cpp)
target_include_directories(fuzz_wbxml_reader PRIVATE ${sax_kernel}/libxml/sax/tests)
