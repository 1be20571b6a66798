# The scan library's configuration reader and writer over its store and
# files, with the library and the platform's files compiled again with the
# fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_zyn_config fuzz/corpus/zyn_config
nx_fuzz_linked_target(fuzz_zyn_config fuzz_zyn_config.cpp zyn plat_sys)
target_link_libraries(fuzz_zyn_config PRIVATE zyn)
