# The pattern-scan library's matcher over arbitrary stored pattern records:
#   build-fuzz/fuzz/fuzz_zyn_regex -max_len=1024 fuzz/corpus/zyn_regex
set(zyn_regex_dir ${PROJECT_SOURCE_DIR}/kernel/generations/brek06-2nd/zyn/regex)
nx_fuzz_target(fuzz_zyn_regex fuzz_zyn_regex.cpp ${zyn_regex_dir}/zyn_regex.cpp
  ${zyn_regex_dir}/tests/zyn_alloc_standin.cpp)
target_include_directories(fuzz_zyn_regex PRIVATE ${zyn_regex_dir} ${zyn_regex_dir}/.. ${zyn_regex_dir}/tests)
