# The second line's operator mail deserializer reading a receive response:
#   build-fuzz/fuzz/fuzz_brekmail2 -max_len=4096 -timeout=10 fuzz/corpus/brekmail2
add_library(fuzz_brekmail2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_brekmail2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_brekmail2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_brekmail2 fuzz_brekmail2.cpp tova2_brek2_mail)
target_sources(fuzz_brekmail2 PRIVATE $<TARGET_OBJECTS:fuzz_brekmail2_peers>)
target_link_libraries(fuzz_brekmail2 PRIVATE tova2_brek2_mail tova_clib tova_tank)
target_link_options(fuzz_brekmail2 PRIVATE -no-pie)
