# The name resolver's answer parser (names, compression pointers, records):
#   build-fuzz/fuzz/fuzz_dns_answer -max_len=4096 fuzz/corpus/dns_answer
nx_fuzz_target(fuzz_dns_answer fuzz_dns_answer.cpp
  ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/net/sk3atx_DNSMessage.cpp)
