# The content sniffer over the core library, the reader framework with its
# markup tokenizer, the namespace table and the network's content layer with the
# URL strings and header utilities it reads.
file(GLOB sniffer_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp)
set(netdoc ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc)
set(libinet ${PROJECT_SOURCE_DIR}/kernel/tova/libinet)
file(GLOB content_sources CONFIGURE_DEPENDS ${libinet}/content/*.cpp ${libinet}/tova_url*.cpp ${libinet}/tova_idn*.cpp
  ${libinet}/util/tova_inet_util*.cpp ${libinet}/util/tova_inet_path.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libssl/tova_ssl_hooks.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/*.cpp)
# The sniffer never sends a POST body: its reader and the file peers it reads stay out.
list(FILTER content_sources EXCLUDE REGEX "tova_postdata_reader[.]cpp$")
nx_fuzz_target(fuzz_sniffer fuzz_sniffer.cpp ${sniffer_sources}
  ${netdoc}/tova_sniffer.cpp ${netdoc}/tova_sniffer_detect.cpp ${netdoc}/tova_xxml.cpp
  ${content_sources})
