# The second line's regular expressions: compiler, quick test and matcher
# over its collections, character sets and memory manager:
#   build-fuzz/fuzz/fuzz_regexp2 -max_len=300 -timeout=10 fuzz/corpus/regexp2
# The shared peers read first-line headers, so they build apart from the
# target, whose own paths put the second line first.
add_library(fuzz_regexp2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_regexp2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_regexp2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_regexp2 fuzz_regexp2.cpp
  tova2_regexp tova2_string tova2_i18n tova2_coll tova2_memory tova2_clib)
target_sources(fuzz_regexp2 PRIVATE $<TARGET_OBJECTS:fuzz_regexp2_peers>)
target_link_libraries(fuzz_regexp2 PRIVATE tova2_regexp tova_clib tova_tank)
# The core library's thread-local tank counter links only into a fixed-address program.
target_link_options(fuzz_regexp2 PRIVATE -no-pie)
