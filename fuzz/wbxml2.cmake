# The second line's binary XML reader and WBXML tokenizer; seeds in
# fuzz/corpus/wbxml2:
#   build-fuzz/fuzz/fuzz_wbxml2 -max_len=4096 -timeout=10 fuzz/corpus/wbxml2
add_library(fuzz_wbxml2_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_wbxml2_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_wbxml2_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_wbxml2 fuzz_wbxml2.cpp tova2_wbxml tova2_xmlreader tova2_reader tova2_string tova2_i18n tova2_memory
  tova2_clib)
target_sources(fuzz_wbxml2 PRIVATE $<TARGET_OBJECTS:fuzz_wbxml2_peers>)
target_link_libraries(fuzz_wbxml2 PRIVATE tova2_wbxml tova_clib tova_tank)
target_link_options(fuzz_wbxml2 PRIVATE -no-pie)
