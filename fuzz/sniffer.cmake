# The content sniffer over the core library, the reader framework with its
# markup tokenizer, the namespace table and the network's content stand-ins.
file(GLOB sniffer_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/reader/*.cpp)
set(netdoc ${PROJECT_SOURCE_DIR}/kernel/tova/libwww/netdoc)
set(libinet ${PROJECT_SOURCE_DIR}/kernel/tova/libinet)
add_executable(fuzz_sniffer fuzz_sniffer.cpp ${tank_sources} ${sniffer_sources}
  ${netdoc}/tova_sniffer.cpp ${netdoc}/tova_sniffer_detect.cpp ${netdoc}/tova_xxml.cpp
  ${libinet}/tova_content_stub.cpp ${libinet}/tova_mimeinfo_stub.cpp)
target_include_directories(fuzz_sniffer PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_sniffer PRIVATE ${fuzz_flags} -Wall -Wextra -fno-exceptions -fno-rtti)
target_link_options(fuzz_sniffer PRIVATE ${fuzz_flags})
set_target_properties(fuzz_sniffer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
