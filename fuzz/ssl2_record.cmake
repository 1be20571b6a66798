# The second line's record layers read on an established connection, and
# the handshake's first answer:
#   build-fuzz/fuzz/fuzz_ssl2_record -max_len=40000 fuzz/corpus/ssl2_record
add_library(fuzz_ssl2_record_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_ssl2_record_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_ssl2_record_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_ssl2_record fuzz_ssl2_record.cpp
  tova2_ssl tova2_ssl_session tova2_ssl_certlist tova2_ssl_cert tova2_crypt tova2_util_time tova2_memory tova2_clib)
target_sources(fuzz_ssl2_record PRIVATE $<TARGET_OBJECTS:fuzz_ssl2_record_peers>)
target_link_libraries(fuzz_ssl2_record PRIVATE tova2_ssl tova_clib tova_tank)
target_link_options(fuzz_ssl2_record PRIVATE -no-pie)
