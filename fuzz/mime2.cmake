# The second line's MIME parser over its tree, and the generator writing the
# tree back; seeds in fuzz/corpus/mime2:
#   build-fuzz/fuzz/fuzz_mime2 -max_len=4096 -timeout=10 fuzz/corpus/mime2
add_library(fuzz_mime2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_mime2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_mime2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_mime2 fuzz_mime2.cpp tova2_mime)
target_sources(fuzz_mime2 PRIVATE $<TARGET_OBJECTS:fuzz_mime2_peers>)
target_link_libraries(fuzz_mime2 PRIVATE tova2_mime tova_clib tova_tank)
target_link_options(fuzz_mime2 PRIVATE -no-pie)
