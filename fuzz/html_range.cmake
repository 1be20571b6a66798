# The markup a page's script writes into its document (inner and outer markup,
# adjacent insertions), parsed in place over the network document as the HTML
# parser's target builds it (html_parser.cmake, included before this file):
#   build-fuzz/fuzz/fuzz_html_range -max_len=4096 -jobs=1 fuzz/corpus/html_range
nx_fuzz_target(fuzz_html_range fuzz_html_range.cpp ${html_sources} fuzz_html_neighbours.cpp
  ${kernel}/libwww/netdoc/tests/htmlparse_support.cpp)
target_include_directories(fuzz_html_range PRIVATE ${kernel}/libwww/netdoc/tests ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_html_range script_pair_table)
target_link_libraries(fuzz_html_range PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
