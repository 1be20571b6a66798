# The multipart multi-content reader over the content layer (with the sniffer
# it settles part types by), the reader framework with the internet-message
# tokenizer, and the URL strings and header utilities it reads:
#   build-fuzz/fuzz/fuzz_multicontent_mimemp -max_len=8192 fuzz/corpus/multicontent_mimemp
file(GLOB mimemp_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/content/*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_url*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_idn*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_util*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_path.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libssl/tova_ssl_hooks.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/*.cpp)
list(FILTER mimemp_sources EXCLUDE REGEX "tova_postdata_reader[.]cpp$")
set(mimemp_netdoc ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc)
nx_fuzz_target(fuzz_multicontent_mimemp fuzz_multicontent_mimemp.cpp ${mimemp_sources}
  ${mimemp_netdoc}/tova_sniffer.cpp ${mimemp_netdoc}/tova_sniffer_detect.cpp ${mimemp_netdoc}/tova_xxml.cpp)
