# The saved-page archive's reader (and its writer, for the round trip), over
# the browser core as the HTML parser's target builds it (html_parser.cmake,
# included before this file, gives the sources and the least neighbours):
#   build-fuzz/fuzz/fuzz_pagesave_archive -max_len=4096 -jobs=1 fuzz/corpus/pagesave_archive
if(NOT DEFINED html_sources)
  message(FATAL_ERROR "pagesave_archive.cmake needs the sources html_parser.cmake lists")
endif()
nx_fuzz_target(fuzz_pagesave_archive fuzz_pagesave_archive.cpp ${html_sources} fuzz_html_neighbours.cpp)
# The HTML sources carry the script engine, whose parser table is made at build time.
target_include_directories(fuzz_pagesave_archive PRIVATE ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_pagesave_archive script_pair_table)
target_link_libraries(fuzz_pagesave_archive PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
