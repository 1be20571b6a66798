# The element style store and its typed getters over the values the
# style-sheet parser reads from the input (css_parser.cmake, read before this
# file), with the dictionary's dump:
#   build-fuzz/fuzz/fuzz_style_store -max_len=4096 -jobs=1 fuzz/corpus/style_store
nx_fuzz_target(fuzz_style_store fuzz_style_store.cpp ${css_attribute_source} ${css_parser_sources} ${css_lex_sources} ${css_lex_core_sources})
target_compile_options(fuzz_style_store PRIVATE -fconstexpr-steps=50000000)
