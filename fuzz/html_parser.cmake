# The HTML parser in its network document, over the core library, the reader
# framework, the document tree and the least forms of its neighbours:
#   build-fuzz/fuzz/fuzz_html_parser -max_len=32768 -jobs=1 fuzz/corpus/html_parser
set(kernel ${PROJECT_SOURCE_DIR}/kernel/tova)
file(GLOB html_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/reader/*.cpp ${libtova}/wbxml/*.cpp ${libtova}/util/*.cpp ${libtova}/util/text/*.cpp ${kernel}/libwww/netdoc/*.cpp
  ${kernel}/libwww/browser/*.cpp ${kernel}/libwww/depot/*.cpp ${kernel}/libwww/layout/tova_pmaker.cpp ${kernel}/libinet/*.cpp ${kernel}/libinet/content/*.cpp ${kernel}/libinet/channel/*.cpp
  ${kernel}/libinet/util/*.cpp ${kernel}/libinet/http/*.cpp ${kernel}/libxml/*.cpp ${kernel}/libxml/sax/*.cpp ${kernel}/libwww/css/tova_style_colors.cpp
  ${kernel}/libwww/css/tova_css_keywords.cpp
  ${kernel}/libssl/*.cpp ${kernel}/libtova/util/digest/tova_md5core.cpp ${kernel}/libcrypt/*.cpp ${libtova}/guibase/tova_awsevent.cpp ${libtova}/guibase/tova_rect.cpp
  ${libtova}/regexp/*.cpp ${kernel}/libwww/dom/*.cpp ${PROJECT_SOURCE_DIR}/kernel/script/tjs_*.cpp)
# The script engine over the first line's core only.
list(FILTER html_sources EXCLUDE REGEX "script/tjs_core_second[.]cpp$")
# The page depot proper (styles, plug-ins, pictures, listeners) is not the parser's: it
# reaches the depot through the least forms beside the browser core.
list(FILTER html_sources EXCLUDE REGEX "depot/tova_(page_depot[a-z_]*|depot_image[a-z_]*|depot_pagestyle|depot_matchstyles|depot_style_bind|depot_listener|depot_actions|depot_loadevent)[.]cpp$")
# Nor the pane's page machinery, which stands in its least form.
list(FILTER html_sources EXCLUDE REGEX "browser/tova_(browser_page|browser_elementinfo|browser_winpage|browser_winimage|browser_winselect|browser_app_images)[.]cpp$")
nx_fuzz_target(fuzz_html_parser fuzz_html_parser.cpp ${html_sources} fuzz_html_neighbours.cpp
  ${kernel}/libwww/netdoc/tests/htmlparse_support.cpp)
# The page scripts run in the script engine, whose parser table is made at build time.
target_include_directories(fuzz_html_parser PRIVATE ${kernel}/libwww/netdoc/tests ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_html_parser script_pair_table)
# The browser starts its SSL class, which stands on the TLS library.
# and its HTTP channel on zlib; the network peers stand in fuzz_html_neighbours.cpp.
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(fuzz_html_parser PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)

# The compact HTML parser over the same sources, in the browsing modes that use it:
#   build-fuzz/fuzz/fuzz_tinyhtml_parser -max_len=32768 -jobs=1 fuzz/corpus/tinyhtml_parser
nx_fuzz_target(fuzz_tinyhtml_parser fuzz_tinyhtml_parser.cpp ${html_sources} fuzz_html_neighbours.cpp
  ${kernel}/libwww/netdoc/tests/htmlparse_support.cpp)
target_include_directories(fuzz_tinyhtml_parser PRIVATE ${kernel}/libwww/netdoc/tests ${NX_SCRIPT_GENERATED})
add_dependencies(fuzz_tinyhtml_parser script_pair_table)
target_link_libraries(fuzz_tinyhtml_parser PRIVATE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
