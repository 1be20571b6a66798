# A frameset's rows and cols shared out over a pane, and its borders dragged,
# over the core library the description's texts live in:
#   build-fuzz/fuzz/fuzz_frameset_schema -max_len=4096 -jobs=1 fuzz/corpus/frameset_schema
nx_fuzz_target(fuzz_frameset_schema fuzz_frameset_schema.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_www_util_standins.cpp
  ${libtova}/util/tova_www_frameset.cpp
  ${libtova}/util/tova_www_util.cpp ${libtova}/util/text/tova_www_text.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/css/tova_style_colors.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/css/tova_css_keywords.cpp ${charset_sources})
