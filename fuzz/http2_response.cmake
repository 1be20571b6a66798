# The second line's HTTP response reader (header, interim answers, chunks,
# keep-alive values, gzip and deflate) over a peer that answers with the input:
#   build-fuzz/fuzz/fuzz_http2_response -max_len=8192 -timeout=10 fuzz/corpus/http2_response
add_library(fuzz_http2_response_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_http2_response_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_http2_response_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_http2_response fuzz_http2_response.cpp tova2_inet_http)
target_sources(fuzz_http2_response PRIVATE $<TARGET_OBJECTS:fuzz_http2_response_peers>)
target_link_libraries(fuzz_http2_response PRIVATE tova2_inet_http tova_clib tova_tank)
target_link_options(fuzz_http2_response PRIVATE -no-pie)
