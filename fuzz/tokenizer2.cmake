# The second line's markup recogniser and reference expander over its token
# tables, character sets and memory manager:
#   build-fuzz/fuzz/fuzz_tokenizer2 -max_len=2048 -timeout=10 fuzz/corpus/tokenizer2
add_library(fuzz_tokenizer2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_tokenizer2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_tokenizer2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_tokenizer2 fuzz_tokenizer2.cpp
  tova2_tokenizer tova2_reader tova2_token tova2_string tova2_i18n tova2_memory tova2_clib)
target_sources(fuzz_tokenizer2 PRIVATE $<TARGET_OBJECTS:fuzz_tokenizer2_peers>)
target_link_libraries(fuzz_tokenizer2 PRIVATE tova2_tokenizer tova_clib tova_tank)
target_link_options(fuzz_tokenizer2 PRIVATE -no-pie)
