# The second line's viewer-content parser over plain-text items, with the
# plain-text parser, its tokenizers and the memory manager:
#   build-fuzz/fuzz/fuzz_viewer2 -max_len=2048 -timeout=10 fuzz/corpus/viewer2
add_library(fuzz_viewer2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_viewer2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_viewer2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_viewer2 fuzz_viewer2.cpp tova2_parser_viewercontent tova2_parser_plastictext tova2_ptext)
target_sources(fuzz_viewer2 PRIVATE $<TARGET_OBJECTS:fuzz_viewer2_peers> $<TARGET_OBJECTS:tova2_codec_peer_fake>)
target_link_libraries(fuzz_viewer2 PRIVATE tova2_parser_viewercontent tova2_parser_plastictext tova_md5 tova_clib
  tova_tank)
target_link_options(fuzz_viewer2 PRIVATE -no-pie)
target_sources(fuzz_viewer2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
