# The style-sheet lexer with its keyword and property tables and the parts of
# the dictionary it stores into, over the core library:
#   build-fuzz/fuzz/fuzz_css_lex -max_len=4096 -jobs=1 fuzz/corpus/css_lex
set(css ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/css)
file(GLOB css_lex_core_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp)
# fuzz_css_common.cpp holds what the style-sheet targets share, fuzz_css_standins.cpp
# the markup utilities these two targets do without.
set(css_lex_sources ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_css_common.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_css_standins.cpp
  ${css}/tova_css_lex.cpp
  ${css}/tova_css_keywords.cpp ${css}/tova_cssprops.cpp ${css}/tova_cssparser_scan.cpp ${css}/tova_style_colors.cpp ${css}/tova_cssdict.cpp ${css}/tova_style_names.cpp
  ${libtova}/util/tova_www_util.cpp ${libtova}/util/text/tova_www_text.cpp)
nx_fuzz_target(fuzz_css_lex fuzz_css_lex.cpp ${css_lex_sources} ${css_lex_core_sources})
# The keyword and property tables are built at compile time, past clang's default step limit.
target_compile_options(fuzz_css_lex PRIVATE -fconstexpr-steps=50000000)
