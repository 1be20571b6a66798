# The snippet-card module's readers over the codecs they use:
#   build-fuzz/fuzz/fuzz_clipa_text -max_len=4096 fuzz/corpus/clipa_text
#   build-fuzz/fuzz/fuzz_clipa_binary -max_len=600 fuzz/corpus/clipa_binary
set(clipa_sources ${PROJECT_SOURCE_DIR}/kernel/package/brekutil/brekutil_clipa.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brekutil/brekutil_clipa_binary.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brekutil/brekutil_clipa_items.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/clipatext/brek_clipa_text.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/escape/brek_escape.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_util_codec.cpp ${libtova}/clib/*.cpp
  ${libtova}/string/*.cpp ${libtova}/coll/*.cpp ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp fuzz_clipa_common.cpp)
file(GLOB clipa_sources CONFIGURE_DEPENDS ${clipa_sources})
nx_fuzz_target(fuzz_clipa_text fuzz_clipa_text.cpp ${clipa_sources})
nx_fuzz_target(fuzz_clipa_binary fuzz_clipa_binary.cpp ${clipa_sources})
