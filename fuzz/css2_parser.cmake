# The second line's style-sheet parser over its dictionary, tables and the
# core library; seeds in fuzz/corpus/css2_parser:
#   build-fuzz/fuzz/fuzz_css2_parser -max_len=4096 -timeout=10 fuzz/corpus/css2_parser
add_library(fuzz_css2_parser_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_css2_parser_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_css2_parser_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_css2_parser fuzz_css2_parser.cpp tova2_www_css)
target_sources(fuzz_css2_parser PRIVATE $<TARGET_OBJECTS:fuzz_css2_parser_peers>)
target_link_libraries(fuzz_css2_parser PRIVATE tova2_www_css tova_clib tova_tank)
target_link_options(fuzz_css2_parser PRIVATE -no-pie)
