# The mail-box parser over the operator mail, the operator MIME parser and
# the MIME library:
#   build-fuzz/fuzz/fuzz_mail_box -max_len=4096 fuzz/corpus/mail_box
file(GLOB mail_box_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${PROJECT_SOURCE_DIR}/kernel/package/tova/package/mime/*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/libbrek/*.cpp)
# The agent stands on the mail transport, which this target does not reach.
list(FILTER mail_box_sources EXCLUDE REGEX "libbrek/brek_mail_agent[.]cpp$")
nx_fuzz_target(fuzz_mail_box fuzz_mail_box.cpp ${mail_box_sources}
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/package/mail/tova_mail.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/package/mail/tova_brek_mail.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/content/tova_mime.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_util_codec.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libsk/sk_hstream.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/tova/package/mime/tests/mime_test_util.cpp fuzz_mime_common.cpp)
