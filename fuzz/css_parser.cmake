# The style-sheet parser with its value and shorthand readers, the dictionary
# it stores into and the CSS text of what it stored, over the lexer's sources
# (css_lex.cmake, read before this file) and the HTML element table; the
# reading of a style attribute (fuzz_css_attribute.cpp) serves the style
# store's target too:
#   build-fuzz/fuzz/fuzz_css_parser -max_len=4096 -jobs=1 fuzz/corpus/css_parser
set(css_parser_sources ${css}/tova_cssparser.cpp ${css}/tova_cssvalue.cpp ${css}/tova_cssshorthand.cpp
  ${css}/tova_csstext.cpp ${css}/tova_style_store.cpp ${css}/tova_style_getters.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc/tova_html_tables.cpp)
set(css_attribute_source ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_css_attribute.cpp)
nx_fuzz_target(fuzz_css_parser fuzz_css_parser.cpp ${css_attribute_source} ${css_parser_sources} ${css_lex_sources} ${css_lex_core_sources})
target_compile_options(fuzz_css_parser PRIVATE -fconstexpr-steps=50000000)
