# The HTTP response parser: a stream of the HTTP stream library reading a
# scripted connection (status line, header, framing, content codings), over
# the pool, the header utilities, POST data, URL strings, the TLS layer it
# links and zlib:
#   build-fuzz/fuzz/fuzz_http_response -max_len=8192 fuzz/corpus/http_response
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
set(libinet ${PROJECT_SOURCE_DIR}/kernel/tova/libinet)
file(GLOB http_response_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp
  ${libtova}/coll/*.cpp ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp
  ${libinet}/tova_url*.cpp ${libinet}/tova_idn*.cpp ${libinet}/util/tova_inet_util*.cpp ${libinet}/util/tova_inet_path.cpp
  ${libinet}/content/tova_postdata*.cpp ${libinet}/http/tova_stream_*.cpp ${libinet}/http/tova_httpstream*.cpp
  ${libinet}/http/tova_inflate.cpp ${libinet}/http/tova_gzip_header.cpp ${libinet}/http/tova_http_cookie.cpp ${libinet}/http/tova_cookie_domain.cpp ${libinet}/http/tova_publicdomain.cpp
  ${libinet}/http/tova_httpauth.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libssl/*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libtova/util/digest/tova_md5core.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/*.cpp)
# The authentication challenges and Set-Cookie values, over the same library:
#   build-fuzz/fuzz/fuzz_http_auth -max_len=2048 fuzz/corpus/http_auth
#   build-fuzz/fuzz/fuzz_set_cookie -max_len=2048 fuzz/corpus/set_cookie
# The saved cookie lines and credentials block read back from disk:
#   build-fuzz/fuzz/fuzz_saved_http_state -max_len=4096 fuzz/corpus/saved_http_state
# The certificate lists kept with cached pages, read back and decoded:
#   build-fuzz/fuzz/fuzz_cert_list -max_len=8192 fuzz/corpus/cert_list
# The five link fuzz_http_peers.cpp for the network and file peers.
foreach(target IN ITEMS http_response http_auth set_cookie saved_http_state cert_list)
  nx_fuzz_target(fuzz_${target} fuzz_${target}.cpp fuzz_http_peers.cpp ${http_response_sources})
  target_link_libraries(fuzz_${target} PRIVATE ZLIB::ZLIB OpenSSL::SSL OpenSSL::Crypto)
endforeach()
