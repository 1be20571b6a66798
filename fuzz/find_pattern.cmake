# The in-page search's pattern matcher over the memory tank and the character sets it reads:
#   build-fuzz/fuzz/fuzz_find_pattern -max_len=4096 -jobs=1 fuzz/corpus/find_pattern
nx_fuzz_target(fuzz_find_pattern fuzz_find_pattern.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/layout/tova_editor_find.cpp
  ${charset_sources})
