# The composer parser over the HTML parser's sources (its tables, formatter and
# schema stand on the document tree):
#   build-fuzz/fuzz/fuzz_parser_xxhtml -max_len=8192 fuzz/corpus/parser_xxhtml
# The parts are included in name order, so html_parser.cmake has made the list.
if(NOT html_sources)
  message(FATAL_ERROR "parser_xxhtml.cmake needs the source list of html_parser.cmake")
endif()
nx_fuzz_target(fuzz_parser_xxhtml fuzz_parser_xxhtml.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libsk/sk_parser_xxhtml.cpp
  ${html_sources} fuzz_html_neighbours.cpp)
# The HTML sources carry the script engine, whose parser table is made at build time.
target_include_directories(fuzz_parser_xxhtml PRIVATE ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_parser_xxhtml script_pair_table)
target_link_libraries(fuzz_parser_xxhtml PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
