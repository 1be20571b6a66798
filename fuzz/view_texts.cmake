# The browser view's cuts of a kernel's texts and its download names, over
# the shell code and the platform modules they run on:
#   build-fuzz/fuzz/fuzz_view_texts -max_len=1024 fuzz/corpus/view_texts
nx_fuzz_linked_target(fuzz_view_texts fuzz_view_texts.cpp nexasim_objects plat_sys)
target_link_libraries(fuzz_view_texts PRIVATE nexasim_objects)
