# The scan library's signature program machine over programs and data from
# the input, with the library, its matcher and the platform's files compiled
# again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_zyn_machine -max_len=2048 fuzz/corpus/zyn_machine
nx_fuzz_linked_target(fuzz_zyn_machine fuzz_zyn_machine.cpp zyn zyn_regex plat_sys)
target_link_libraries(fuzz_zyn_machine PRIVATE zyn)
