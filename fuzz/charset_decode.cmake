# Character decoding of every character-set id over the core library's
# character sets.
nx_fuzz_target(fuzz_charset_decode fuzz_charset_decode.cpp ${charset_sources})
