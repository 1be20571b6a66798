# The second line's URL strings: splitting, comparing, resolving, document
# text and mailto: texts over its core library and memory manager:
#   build-fuzz/fuzz/fuzz_url2 -max_len=600 -timeout=10 fuzz/corpus/url2
add_library(fuzz_url2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_url2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_url2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_url2 fuzz_url2.cpp
  tova2_inet_url tova2_util_header tova2_util_time tova2_coll tova2_token tova2_string tova2_i18n tova2_memory
  tova2_clib)
target_sources(fuzz_url2 PRIVATE $<TARGET_OBJECTS:fuzz_url2_peers>)
target_link_libraries(fuzz_url2 PRIVATE tova2_inet_url tova_clib tova_tank)
# The core library's thread-local tank counter links only into a fixed-address program.
target_link_options(fuzz_url2 PRIVATE -no-pie)
