# The second line's XML reader over its markup recogniser, collections,
# character sets and memory manager:
#   build-fuzz/fuzz/fuzz_xmlreader2 -max_len=2048 -timeout=10 fuzz/corpus/xmlreader2
add_library(fuzz_xmlreader2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_xmlreader2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_xmlreader2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_xmlreader2 fuzz_xmlreader2.cpp
  tova2_xmlreader tova2_tokenizer tova2_token tova2_coll tova2_string tova2_i18n tova2_memory tova2_clib)
target_sources(fuzz_xmlreader2 PRIVATE $<TARGET_OBJECTS:fuzz_xmlreader2_peers>)
target_link_libraries(fuzz_xmlreader2 PRIVATE tova2_xmlreader tova_clib tova_tank)
target_link_options(fuzz_xmlreader2 PRIVATE -no-pie)
