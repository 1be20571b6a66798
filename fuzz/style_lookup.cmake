# The style lookup over an author sheet and a document tree built from the
# input, with the parser's sources and the document tree with its neighbours
# of the HTML parser's target (css_parser.cmake and html_parser.cmake, read
# before this file):
#   build-fuzz/fuzz/fuzz_style_lookup -max_len=4096 -jobs=1 fuzz/corpus/style_lookup
set(css_lookup_sources ${css_parser_sources} ${css}/tova_css_lookup.cpp ${css}/tova_css_lex.cpp
  ${css}/tova_cssprops.cpp ${css}/tova_cssparser_scan.cpp ${css}/tova_cssdict.cpp ${css}/tova_style_names.cpp
  ${html_sources})
list(REMOVE_DUPLICATES css_lookup_sources)
nx_fuzz_target(fuzz_style_lookup fuzz_style_lookup.cpp fuzz_css_common.cpp ${css_lookup_sources} fuzz_html_neighbours.cpp)
target_compile_options(fuzz_style_lookup PRIVATE -fconstexpr-steps=50000000)
target_include_directories(fuzz_style_lookup PRIVATE ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_style_lookup script_pair_table)
target_link_libraries(fuzz_style_lookup PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
target_compile_definitions(fuzz_style_lookup PRIVATE FUZZ_WITH_STYLE_SHEETS)
