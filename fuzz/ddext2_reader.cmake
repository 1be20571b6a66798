# The second line's PDF extension files: any text is read into a tree; a
# tree that reads must write back to a file that reads to the same tree:
#   build-fuzz/fuzz/fuzz_ddext2_reader -max_len=4096 -timeout=10 fuzz/corpus/ddext2_reader
add_library(fuzz_ddext2_reader_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_ddext2_reader_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_ddext2_reader_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_ddext2_reader fuzz_ddext2_reader.cpp
  tova2_nppdf tova2_xmlreader tova2_tokenizer tova2_reader tova2_coll tova2_string tova2_memory tova2_clib)
target_sources(fuzz_ddext2_reader PRIVATE $<TARGET_OBJECTS:fuzz_ddext2_reader_peers>)
target_link_libraries(fuzz_ddext2_reader PRIVATE tova2_nppdf tova_clib tova_tank)
target_link_options(fuzz_ddext2_reader PRIVATE -no-pie)
