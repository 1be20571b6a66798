# Page text decoded, measured and drawn by the platform's fonts, with the
# platform modules compiled again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_text -max_len=600 fuzz/corpus/text
nx_fuzz_linked_target(fuzz_text fuzz_text.cpp plat_text plat_gfx plat_sys)
target_compile_definitions(fuzz_text PRIVATE NX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(fuzz_text PRIVATE plat_text)
