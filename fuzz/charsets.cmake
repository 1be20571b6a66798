# The character sets over the core library they stand on: decoding, measuring,
# copying, case, comparing, conversion between any two sets, narrowing,
# guessing and splitting.
file(GLOB charsets_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp)
nx_fuzz_target(fuzz_charsets fuzz_charsets.cpp ${charsets_sources})
