# The host layer's text utilities (cuts, percent codings, Shift_JIS
# characters and tokens, paths, decimals, telephone links, header dates,
# resolved URLs) over the core library, URL strings and the code pages:
#   build-fuzz/fuzz/fuzz_host_texts -max_len=4096 fuzz/corpus/host_texts
set(host_texts_sk3atx ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/texts)
file(GLOB host_texts_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/util/tova_telurl.cpp ${libtova}/util/tova_telurl_shape.cpp ${libtova}/reader/tova_inetmsg_scan.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/tova_random.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_url*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_idn*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_*.cpp)
nx_fuzz_target(fuzz_host_texts fuzz_host_texts.cpp ${host_texts_sk3atx}/sk3atx_Text.cpp
  ${host_texts_sk3atx}/sk3atx_Utilities.cpp ${CMAKE_CURRENT_SOURCE_DIR}/host_mem_peer.cpp
  ${PROJECT_SOURCE_DIR}/platform/com/ansi.cpp
  ${PROJECT_SOURCE_DIR}/platform/com/bstr.cpp ${PROJECT_SOURCE_DIR}/platform/sys/codepage.cpp ${host_texts_sources})
