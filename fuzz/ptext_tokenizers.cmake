# The operator's plain-text tokenizers over the reader framework:
#   build-fuzz/fuzz/fuzz_ptext_tokenizers -max_len=1024 fuzz/corpus/ptext_tokenizers
file(GLOB ptext_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/package/brek/tova_tokenizer_ptext_*.cpp
  ${libtova}/reader/tova_reader.cpp ${libtova}/reader/tova_recognizers.cpp ${libtova}/reader/tova_inetmsg_scan.cpp
  ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp)
nx_fuzz_target(fuzz_ptext_tokenizers fuzz_ptext_tokenizers.cpp ${ptext_sources})
