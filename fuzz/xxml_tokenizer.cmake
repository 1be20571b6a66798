# The markup tokenizer over the reader framework and the core library it uses:
#   build-fuzz/fuzz/fuzz_xxml_tokenizer -max_len=2048 fuzz/corpus/xxml_tokenizer
file(GLOB xxml_reader_sources CONFIGURE_DEPENDS ${libtova}/reader/*.cpp)
list(FILTER xxml_reader_sources EXCLUDE REGEX "/(tova_)?inetmsg[^/]*$")
set(xxml_core_sources ${libtova}/clib/tova_clib_slice.cpp ${libtova}/clib/tova_clib_cstring.cpp
  ${libtova}/clib/tova_clib_memory.cpp ${libtova}/clib/tova_clib_isctype.cpp ${libtova}/coll/tova_coll_buffer.cpp)
add_executable(fuzz_xxml_tokenizer fuzz_xxml_tokenizer.cpp ${tank_sources} ${xxml_core_sources}
  ${xxml_reader_sources})
target_include_directories(fuzz_xxml_tokenizer PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_xxml_tokenizer PRIVATE ${fuzz_flags} -Wall -Wextra -fno-exceptions -fno-rtti)
target_link_options(fuzz_xxml_tokenizer PRIVATE ${fuzz_flags})
set_target_properties(fuzz_xxml_tokenizer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
