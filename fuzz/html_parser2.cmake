# The second line's HTML parser over its document tree, markup recogniser,
# core library and memory manager:
#   build-fuzz/fuzz/fuzz_html_parser2 -max_len=2048 -timeout=10 fuzz/corpus/html_parser2
add_library(fuzz_html_parser2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_html_parser2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_html_parser2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_html_parser2 fuzz_html_parser2.cpp
  tova2_parser_html tova2_outline tova2_util_www tova2_tokenizer tova2_coll tova2_token tova2_string tova2_i18n
  tova2_memory tova2_clib)
target_sources(fuzz_html_parser2 PRIVATE $<TARGET_OBJECTS:fuzz_html_parser2_peers> $<TARGET_OBJECTS:tova2_codec_peer_fake>)
target_link_libraries(fuzz_html_parser2 PRIVATE tova2_parser_html tova_md5 tova_clib tova_tank)
target_link_options(fuzz_html_parser2 PRIVATE -no-pie)
target_sources(fuzz_html_parser2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
