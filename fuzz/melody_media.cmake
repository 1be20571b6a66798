# A media resource made from melody data that a page gives: what the load
# keeps of it, its texts and its measured playing time, with the library's
# own code compiled again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_melody_media -max_len=4096 fuzz/corpus/melody_media
nx_fuzz_linked_target(fuzz_melody_media fuzz_melody_media.cpp tonelib5zq_core)
target_link_libraries(fuzz_melody_media PRIVATE tonelib5zq_core)
