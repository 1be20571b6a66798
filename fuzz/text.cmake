# Page text decoded, measured and drawn by the platform's fonts, with the
# platform modules compiled again with the fuzzer's coverage and the sanitizers:
#   build-fuzz/fuzz/fuzz_text -max_len=600 fuzz/corpus/text
set(text_modules plat_text plat_gfx plat_sys)
foreach(module IN LISTS text_modules)
  target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -Wno-error)
  target_link_options(${module} PRIVATE -fsanitize=address,undefined)
endforeach()
add_executable(fuzz_text fuzz_text.cpp)
target_compile_options(fuzz_text PRIVATE ${fuzz_flags} -Wall -Wextra)
target_link_options(fuzz_text PRIVATE ${fuzz_flags})
target_compile_definitions(fuzz_text PRIVATE NX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(fuzz_text PRIVATE plat_text)
set_target_properties(fuzz_text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
