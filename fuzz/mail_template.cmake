# The decorated-mail templates and HTML mails read and written into the
# simulated mail box, over the operator mail parser, the HTML-mail filter,
# the internet-message tokenizer and the codecs:
#   build-fuzz/fuzz/fuzz_mail_template -max_len=8192 fuzz/corpus/mail_template
file(GLOB mail_template_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/tova_random.cpp ${libtova}/util/tova_telurl.cpp ${libtova}/util/tova_telurl_shape.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_url*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/tova_idn*.cpp)
nx_fuzz_target(fuzz_mail_template fuzz_mail_template.cpp
  ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/services/sk3atx_MailTemplate.cpp
  ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/texts/sk3atx_Text.cpp
  ${PROJECT_SOURCE_DIR}/kernel/application/win32/sk3atx/texts/sk3atx_Utilities.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/host_mem_peer.cpp
  ${PROJECT_SOURCE_DIR}/platform/com/ansi.cpp ${PROJECT_SOURCE_DIR}/platform/com/bstr.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/brek_mail.cpp ${PROJECT_SOURCE_DIR}/kernel/package/brek/brek_mailfilter.cpp
  ${PROJECT_SOURCE_DIR}/platform/sys/files.cpp ${PROJECT_SOURCE_DIR}/platform/sys/path.cpp
  ${PROJECT_SOURCE_DIR}/platform/sys/codepage.cpp ${mail_template_sources})
