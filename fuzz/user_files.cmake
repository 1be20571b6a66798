# The main program's own files in the user's folders (bookmarks, display
# templates, the settings store's registry file), read, written again and
# read back, with the shell code and the platform modules they run on:
#   build-fuzz/fuzz/fuzz_user_files -max_len=4096 fuzz/corpus/user_files
nx_fuzz_linked_target(fuzz_user_files fuzz_user_files.cpp nexasim_objects plat_com plat_ui plat_sys)
target_link_libraries(fuzz_user_files PRIVATE nexasim_objects)
