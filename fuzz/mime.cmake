# The MIME library's parsers, tokenizer and generators, with the operator's
# parser and generator, over the core library, the MIME registry, the codecs
# and the handle streams they use:
#   build-fuzz/fuzz/fuzz_mime_parser -max_len=4096 fuzz/corpus/mime_parser
#   build-fuzz/fuzz/fuzz_mime_tokenizer -max_len=4096 fuzz/corpus/mime_tokenizer
file(GLOB mime_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${PROJECT_SOURCE_DIR}/kernel/package/tova/package/mime/*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/libbrek/*.cpp)
# The mail-box parser and composer stand on the mail objects, which these targets do not read.
list(FILTER mime_sources EXCLUDE REGEX "libbrek/brek_mail_[a-z_]*[.]cpp$")
set(mime_neighbours ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/content/tova_mime.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_util_codec.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libsk/sk_hstream.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/tova/package/mime/tests/mime_test_util.cpp fuzz_mime_common.cpp)
nx_fuzz_target(fuzz_mime_parser fuzz_mime_parser.cpp ${mime_sources} ${mime_neighbours})
nx_fuzz_target(fuzz_mime_tokenizer fuzz_mime_tokenizer.cpp ${mime_sources} ${mime_neighbours})
