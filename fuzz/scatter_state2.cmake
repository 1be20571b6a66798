# The second line's PDF cache state file: any bytes after the two header
# words are read into a fresh content cache:
#   build-fuzz/fuzz/fuzz_scatter_state2 -max_len=4096 -timeout=10 fuzz/corpus/scatter_state2
add_library(fuzz_scatter_state2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_scatter_state2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_scatter_state2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_scatter_state2 fuzz_scatter_state2.cpp
  tova2_nppdf tova2_coll tova2_string tova2_memory tova2_clib)
target_sources(fuzz_scatter_state2 PRIVATE $<TARGET_OBJECTS:fuzz_scatter_state2_peers>)
target_link_libraries(fuzz_scatter_state2 PRIVATE tova2_nppdf tova_clib tova_tank)
target_link_options(fuzz_scatter_state2 PRIVATE -no-pie)
target_sources(fuzz_scatter_state2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
