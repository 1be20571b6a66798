# A movie's metadata (RDF in XML, the movie maker's text) read into the
# plug-in's element tree over the SAX reader and the core library:
#   build-fuzz/fuzz/fuzz_movie_metadata fuzz/corpus/movie_metadata
set(metadata_kernel ${PROJECT_SOURCE_DIR}/kernel/tova)
file(GLOB metadata_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${metadata_kernel}/libxml/sax/*.cpp)
list(FILTER metadata_sources EXCLUDE REGEX "/(tova_)?(inetmsg|recognizers|paratokenizer)[^/]*$")
nx_fuzz_target(fuzz_movie_metadata fuzz_movie_metadata.cpp ${metadata_sources}
  ${metadata_kernel}/libwww/netdoc/tova_cdata.cpp ${metadata_kernel}/libwww/netdoc/tova_html_tables.cpp
  ${PROJECT_SOURCE_DIR}/kernel/package/tova/package/libfl3/flash_metadata.cpp)
