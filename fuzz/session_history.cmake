# The readers of saved session history and visit blocks, over the browser
# core as the HTML parser's target builds it (html_parser.cmake, included
# before this file, gives the sources and the least neighbours):
#   build-fuzz/fuzz/fuzz_session_history -max_len=4096 -jobs=1 fuzz/corpus/session_history
nx_fuzz_target(fuzz_session_history fuzz_session_history.cpp ${html_sources} fuzz_html_neighbours.cpp)
# The HTML sources carry the script engine, whose parser table is made at build time.
target_include_directories(fuzz_session_history PRIVATE ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_session_history script_pair_table)
target_link_libraries(fuzz_session_history PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
