# The second line's snippet cards over any text record a card may carry:
#   build-fuzz/fuzz/fuzz_clipasnip2 -max_len=2048 fuzz/corpus/clipasnip2
add_library(fuzz_clipasnip2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_clipasnip2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_clipasnip2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_clipasnip2 fuzz_clipasnip2.cpp tova2_brek2_package)
target_sources(fuzz_clipasnip2 PRIVATE $<TARGET_OBJECTS:fuzz_clipasnip2_peers>)
target_link_libraries(fuzz_clipasnip2 PRIVATE tova2_brek2_package tova_clib tova_tank)
target_link_options(fuzz_clipasnip2 PRIVATE -no-pie)
target_sources(fuzz_clipasnip2 PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
