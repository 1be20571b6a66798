# POST bodies over the core library and the header utilities that make the
# multipart boundary.
file(GLOB postdata_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_util*.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/util/tova_inet_path.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/*.cpp)
nx_fuzz_target(fuzz_postdata fuzz_postdata.cpp ${postdata_sources}
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/content/tova_postdata.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/content/tova_postdata_reader.cpp)
