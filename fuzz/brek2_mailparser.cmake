# The second line's mail data reading a stored mail:
#   build-fuzz/fuzz/fuzz_brek2_mailparser -max_len=4096 -timeout=10 fuzz/corpus/brek2_mailparser
add_library(fuzz_brek2_mailparser_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_brek2_mailparser_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_brek2_mailparser_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_brek2_mailparser fuzz_brek2_mailparser.cpp tova2_brek2_mailparser)
target_sources(fuzz_brek2_mailparser PRIVATE $<TARGET_OBJECTS:fuzz_brek2_mailparser_peers>)
target_link_libraries(fuzz_brek2_mailparser PRIVATE tova2_brek2_mailparser tova_clib tova_tank)
target_link_options(fuzz_brek2_mailparser PRIVATE -no-pie)
