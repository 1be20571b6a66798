# The second line's internet-message tokenizer and scanners; seeds in
# fuzz/corpus/inetmsg2:
#   build-fuzz/fuzz/fuzz_inetmsg2 -max_len=4096 -timeout=10 fuzz/corpus/inetmsg2
add_library(fuzz_inetmsg2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_inetmsg2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_inetmsg2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_inetmsg2 fuzz_inetmsg2.cpp tova2_inetmsg tova2_reader tova2_string tova2_memory tova2_clib)
target_sources(fuzz_inetmsg2 PRIVATE $<TARGET_OBJECTS:fuzz_inetmsg2_peers>)
target_link_libraries(fuzz_inetmsg2 PRIVATE tova2_inetmsg tova_clib tova_tank)
target_link_options(fuzz_inetmsg2 PRIVATE -no-pie)
target_sources(fuzz_inetmsg2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
