# The second line's pattern-scan library and virus-check adapter over a
# pattern database and scanned bytes made of the input:
#   build-fuzz/fuzz/fuzz_scan2 -max_len=4096 fuzz/corpus/scan2
nx_fuzz_linked_target(fuzz_scan2 fuzz_scan2.cpp tova2_viruscheck)
target_link_libraries(fuzz_scan2 PRIVATE tova2_viruscheck)
target_include_directories(fuzz_scan2 PRIVATE ${PROJECT_SOURCE_DIR})
