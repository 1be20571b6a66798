# The second line's DNS client reading the addresses out of an answer:
#   build-fuzz/fuzz/fuzz_dns2_answer -max_len=1024 fuzz/corpus/dns2_answer
nx_fuzz_target(fuzz_dns2_answer fuzz_dns2_answer.cpp
  ${PROJECT_SOURCE_DIR}/kernel2/tova/libinet/resolver/tova_dns_answer.cpp
  ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.cpp)
# After the first line's tree: only the reader's own header is found here.
target_include_directories(fuzz_dns2_answer PRIVATE ${PROJECT_SOURCE_DIR}/kernel2)
