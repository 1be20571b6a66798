# The scan library's signature database reader over its store and files,
# with the library and the platform's files compiled again with the fuzzer's
# coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_zyn_sigdb -max_len=4096 fuzz/corpus/zyn_sigdb
nx_fuzz_linked_target(fuzz_zyn_sigdb fuzz_zyn_sigdb.cpp zyn plat_sys)
target_link_libraries(fuzz_zyn_sigdb PRIVATE zyn)
