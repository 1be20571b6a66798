# A page's pos: links: the query read into a position request and the forms
# it is sent in, over the URL, post-data and header code they use:
#   build-fuzz/fuzz/fuzz_pos_links fuzz/corpus/pos_links
set(pos_libinet ${PROJECT_SOURCE_DIR}/kernel/tova/libinet)
file(GLOB pos_links_sources CONFIGURE_DEPENDS ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${pos_libinet}/util/tova_inet_util*.cpp ${pos_libinet}/util/tova_inet_path.cpp
  ${pos_libinet}/content/tova_postdata*.cpp)
nx_fuzz_target(fuzz_pos_links fuzz_pos_links.cpp ${charset_sources} ${url_sources} ${pos_links_sources}
  ${pos_libinet}/tova_urlops.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libcrypt/tova_random.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/brek/tova_posrequest.cpp
  ${PROJECT_SOURCE_DIR}/kernel/generations/brek09-1st/generation.cpp)
