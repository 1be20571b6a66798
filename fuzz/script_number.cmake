# String-to-number conversion and number printing of the script engine, over
# the core library that its core binding reaches.
file(GLOB script_core_sources CONFIGURE_DEPENDS ${libtova}/clib/*.cpp ${libtova}/string/*.cpp ${libtova}/coll/*.cpp
  ${libtova}/i18n/*.cpp ${libtova}/regexp/*.cpp)
set(script ${PROJECT_SOURCE_DIR}/kernel/script)
nx_fuzz_target(fuzz_script_number fuzz_script_number.cpp ${script_core_sources}
  ${script}/tjs_core_first.cpp ${script}/tjs_number.cpp ${script}/tjs_value.cpp ${script}/tjs_string.cpp
  ${script}/tjs_object.cpp ${script}/tjs_scope.cpp ${script}/tjs_engine.cpp ${script}/tjs_symbols.cpp
  ${script}/tjs_util.cpp ${script}/tjs_list.cpp)
