# The feed parsers and transformers over the document tree, on the sources of
# the HTML parser's target (html_parser.cmake, included before this file):
#   build-fuzz/fuzz/fuzz_xml_feed -max_len=4096 fuzz/corpus/xml_feed
if(NOT DEFINED html_sources)
  message(FATAL_ERROR "xml_feed.cmake needs the sources html_parser.cmake lists")
endif()
nx_fuzz_target(fuzz_xml_feed fuzz_xml_feed.cpp ${html_sources} fuzz_html_neighbours.cpp
  ${kernel}/libwww/netdoc/tests/xmlparse_support.cpp)
target_include_directories(fuzz_xml_feed PRIVATE ${kernel}/libwww/netdoc/tests ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_xml_feed script_pair_table)
target_link_libraries(fuzz_xml_feed PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
