# The second line's compact-mode HTML parser and its sub-resource scanner over
# the HTML parser, the page depot and the memory manager:
#   build-fuzz/fuzz/fuzz_tinyhtml2 -max_len=2048 -timeout=10 fuzz/corpus/tinyhtml2
add_library(fuzz_tinyhtml2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_tinyhtml2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_tinyhtml2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_tinyhtml2 fuzz_tinyhtml2.cpp tova2_parser_tinyhtml tova2_parser_html)
target_sources(fuzz_tinyhtml2 PRIVATE $<TARGET_OBJECTS:fuzz_tinyhtml2_peers> $<TARGET_OBJECTS:tova2_codec_peer_fake>)
target_link_libraries(fuzz_tinyhtml2 PRIVATE tova2_parser_tinyhtml tova_md5 tova_clib tova_tank)
target_link_options(fuzz_tinyhtml2 PRIVATE -no-pie)
target_sources(fuzz_tinyhtml2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
