# The internet-message tokenizer and formatter with the writer, over the core
# library they use:
#   build-fuzz/fuzz/fuzz_inetmsg_format -max_len=4096 fuzz/corpus/inetmsg_format
file(GLOB inetmsg_format_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp
  ${libtova}/coll/*.cpp ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp)
nx_fuzz_target(fuzz_inetmsg_format fuzz_inetmsg_format.cpp ${inetmsg_format_sources})
