# The script engine over the core library that its core binding reaches: its
# number conversions, its text coders (escape, URI coding, messages), and its
# lexer and parser over random bytes and over the conformance tests' sources
# (fuzz-smoke.sh adds those as seeds).
file(GLOB script_source_core CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/i18n/chars/*.cpp ${libtova}/regexp/*.cpp)
file(GLOB script_engine_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/script/tjs_*.cpp)
# Over the first line's core only.
list(FILTER script_engine_sources EXCLUDE REGEX "tjs_core_second[.]cpp$")
foreach(target script_number script_lex script_parse script_run script_text)
  nx_fuzz_target(fuzz_${target} fuzz_${target}.cpp ${script_source_core} ${script_engine_sources})
  target_include_directories(fuzz_${target} PRIVATE ${NX_SCRIPT_GENERATED})
  add_dependencies(fuzz_${target} script_pair_table)
endforeach()
