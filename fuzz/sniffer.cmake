# The content sniffer over the core library, the reader framework with its
# markup tokenizer, the namespace table and the network's contents and MIME types.
file(GLOB sniffer_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/reader/*.cpp)
set(netdoc ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc)
set(libinet ${PROJECT_SOURCE_DIR}/kernel/tova/libinet)
nx_fuzz_target(fuzz_sniffer fuzz_sniffer.cpp ${sniffer_sources}
  ${netdoc}/tova_sniffer.cpp ${netdoc}/tova_sniffer_detect.cpp ${netdoc}/tova_xxml.cpp
  ${libinet}/content/tova_content.cpp ${libinet}/content/tova_mime.cpp)
