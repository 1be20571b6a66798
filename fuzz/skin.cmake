# The handset skin readers of the main program (bitmap file, key file, skin
# archive) with the shell code and the platform modules they run on, all
# compiled again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_skin -max_len=16384 -dict=fuzz/settings/skin.dict fuzz/corpus/skin
# (the lengths and dictionaries the smoke run gives each target are in fuzz/settings/)
nx_fuzz_linked_target(fuzz_skin fuzz_skin.cpp nexasim_objects plat_gfx plat_ui plat_sys)
target_link_libraries(fuzz_skin PRIVATE nexasim_objects)
