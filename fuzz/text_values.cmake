# The texts pages and headers hand the core library as values (dates, numbers,
# escapes, attribute values, input masks, telephone links, splits):
#   build-fuzz/fuzz/fuzz_text_values -max_len=4096 -jobs=1 fuzz/corpus/text_values
nx_fuzz_target(fuzz_text_values fuzz_text_values.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_www_util_standins.cpp
  ${libtova}/util/tova_www_util.cpp ${libtova}/util/text/tova_www_text.cpp
  ${libtova}/util/tova_telurl.cpp ${libtova}/util/tova_telurl_shape.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/css/tova_style_colors.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/css/tova_css_keywords.cpp ${charset_sources})
