# The text link finder over the memory tank and the character sets it steps by:
#   build-fuzz/fuzz/fuzz_link_finder -max_len=4096 -jobs=1 fuzz/corpus/link_finder
nx_fuzz_target(fuzz_link_finder fuzz_link_finder.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/browser/tova_linkfinder.cpp
  ${charset_sources})
