# The handset skin readers of the main program (bitmap file, key file, skin
# archive) with the shell code and the platform modules they run on, all
# compiled again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_skin -max_len=16384 -dict=fuzz/settings/skin.dict fuzz/corpus/skin
# (the lengths and dictionaries the smoke run gives each target are in fuzz/settings/)
# Warnings that only clang gives stay warnings here: the default build keeps
# the code free of its compiler's warnings.
set(skin_modules nexasim_objects plat_gfx plat_ui plat_sys)
foreach(module IN LISTS skin_modules)
  target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -Wno-error)
  target_link_options(${module} PRIVATE -fsanitize=address,undefined)
endforeach()
add_executable(fuzz_skin fuzz_skin.cpp)
target_compile_options(fuzz_skin PRIVATE ${fuzz_flags} -Wall -Wextra)
target_link_options(fuzz_skin PRIVATE ${fuzz_flags})
target_link_libraries(fuzz_skin PRIVATE nexasim_objects)
set_target_properties(fuzz_skin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
