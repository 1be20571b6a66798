# The markup tokenizer over the reader framework and the core library it uses:
#   build-fuzz/fuzz/fuzz_xxml_tokenizer -max_len=2048 fuzz/corpus/xxml_tokenizer
file(GLOB xxml_reader_sources CONFIGURE_DEPENDS ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp)
list(FILTER xxml_reader_sources EXCLUDE REGEX "/(tova_)?(inetmsg|paratokenizer|wbxmltokenizer|recognizers)[^/]*$")
set(xxml_core_sources ${libtova}/clib/tova_clib_slice.cpp ${libtova}/clib/tova_clib_cstring.cpp
  ${libtova}/clib/tova_clib_memory.cpp ${libtova}/clib/tova_clib_isctype.cpp ${libtova}/coll/tova_coll_buffer.cpp)
nx_fuzz_target(fuzz_xxml_tokenizer fuzz_xxml_tokenizer.cpp ${xxml_core_sources} ${xxml_reader_sources})
