# The packed-data reader and deserializer over stored bytes of any shape:
#   build-fuzz/fuzz/fuzz_packed_data -max_len=4096 fuzz/corpus/packed_data
file(GLOB packed_sources CONFIGURE_DEPENDS ${libtova}/coll/*.cpp ${libtova}/clib/*.cpp ${libtova}/string/*.cpp)
nx_fuzz_target(fuzz_packed_data fuzz_packed_data.cpp ${packed_sources})
