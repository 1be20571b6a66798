# The second line's certificate lists, chain checks and database, over the
# certificate decoder, RSA and its memory manager:
#   build-fuzz/fuzz/fuzz_certlist2 -max_len=4096 -timeout=10 fuzz/corpus/certlist2
add_library(fuzz_certlist2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_certlist2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_certlist2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_certlist2 fuzz_certlist2.cpp
  tova2_ssl_certlist tova2_ssl_cert tova2_crypt tova2_util_time tova2_memory tova2_clib)
target_sources(fuzz_certlist2 PRIVATE $<TARGET_OBJECTS:fuzz_certlist2_peers>)
target_link_libraries(fuzz_certlist2 PRIVATE tova2_ssl_certlist tova_clib tova_tank)
target_link_options(fuzz_certlist2 PRIVATE -no-pie)
