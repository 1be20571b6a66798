# The second line's saved-page archive reader (and its writer, over what it
# read), over its strings, trees and memory manager:
#   build-fuzz/fuzz/fuzz_pagesave2 -max_len=4096 -timeout=10 fuzz/corpus/pagesave2
# The shared peers read first-line headers, so they build apart from the
# target, whose own paths put the second line first.
add_library(fuzz_pagesave2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_pagesave2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_pagesave2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_pagesave2 fuzz_pagesave2.cpp
  tova2_www_pagesave tova2_util_time tova2_i18n tova2_string tova2_coll tova2_memory tova2_clib)
target_sources(fuzz_pagesave2 PRIVATE $<TARGET_OBJECTS:fuzz_pagesave2_peers> $<TARGET_OBJECTS:tova2_codec_peer_fake>)
target_link_libraries(fuzz_pagesave2 PRIVATE tova2_www_pagesave tova_md5 tova_clib tova_tank)
# The core library's thread-local tank counter links only into a fixed-address program.
target_link_options(fuzz_pagesave2 PRIVATE -no-pie)
target_sources(fuzz_pagesave2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
