# Build helpers shared by every folder of the project.

# -Wshadow=local is GCC's alone; the fuzz build compiles the same code with clang.
set(NX_WARNINGS -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-missing-field-initializers)

if(NX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(nx_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every module folder below the current one: each folder that has a
# CMakeLists.txt of its own, so that modules are added without touching their
# parents. Module folders do not nest.
function(nx_add_child_folders)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(file IN LISTS lists)
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT dir MATCHES "^generations/")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The project's own code: warnings, and warnings as errors when asked.
function(nx_own_code target)
  target_compile_options(${target} PRIVATE ${NX_WARNINGS})
  if(NX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Kernel code is C-style C++: no exceptions, no run-time type information.
function(nx_kernel_code target)
  nx_own_code(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# nx_kernel_module(NAME LINE first|second SOURCES ... [DEPENDS ...])
# One module of a kernel code line, built as a static library. Every module
# of a line ends up whole in each of that line's kernel deliverables.
function(nx_kernel_module name)
  cmake_parse_arguments(A "" "LINE" "SOURCES;DEPENDS" ${ARGN})
  if(NOT A_LINE)
    set(A_LINE first)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  nx_kernel_code(${name})
  target_include_directories(${name} PUBLIC ${NX_KERNEL_${A_LINE}_ROOT} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY NX_KERNEL_${A_LINE}_MODULES ${name})
endfunction()

# nx_loaded_module(TARGET ...)
# Shared libraries the programs load with dlopen (and let go again): the
# unique-symbol test checks that each can be unloaded.
function(nx_loaded_module)
  set_property(GLOBAL APPEND PROPERTY NX_LOADED_MODULES ${ARGN})
endfunction()

# nx_unit_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds])
# A GoogleTest program; every test in it is one CTest test labelled "unit".
# TIMEOUT, for a program with a test that takes minutes by design, replaces
# the run's time-out for its tests.
# The network peers of the test kit, for test programs that link the browser
# (whose HTTP channel reaches the network) but no host layer.
set(NX_TEST_NET_PEERS ${PROJECT_SOURCE_DIR}/kernel/tova/libtova/testing/tova_test_tcp.cpp
    ${PROJECT_SOURCE_DIR}/kernel/tova/libinet/http/tests/tova_fake_dns.cpp
    ${PROJECT_SOURCE_DIR}/kernel/tova/libtova/testing/tova_test_files.cpp)
# And for those that also make pixel maps, whose host peer the codec tests' fake
# stands in for.
set(NX_TEST_BROWSER_PEERS ${PROJECT_SOURCE_DIR}/kernel/tova/libcodec/tests/pixmap_peer_fake.cpp ${NX_TEST_NET_PEERS})

function(nx_unit_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  nx_own_code(${name})
  # The C++ library right after the test framework: the framework's string
  # functions are then taken from it, not from a kernel object that happens
  # to hold a copy and would bring its whole module (and its peers) along.
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main stdc++)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(timeout)
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS "unit;${A_LABELS}" ${timeout})
endfunction()

# nx_kernel2_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds])
# A test program of the second-line kernel: as nx_unit_test, with the second
# line's tree first on the include path, so that a header path both lines
# have ("tova/libtova/string/...") names the second line's.
function(nx_kernel2_test name)
  nx_unit_test(${name} ${ARGN})
  target_include_directories(${name} BEFORE PRIVATE ${NX_KERNEL_second_ROOT})
  # The kernel's classes carry no type information (kernel code is built
  # without it), which the sanitizer's check of dynamic types would read.
  target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
endfunction()

# nx_kernel_deliverable(NAME LINE first|second GENERATION dir)
# One kernel library: the line's modules whole, plus the generation folder's
# sources, which carry the generation descriptor and what the build does
# differently.
#
# A generation folder's exports.txt gives the build's export table (see
# cmake/kernel_exports.py): the generation's sources are then compiled apart,
# so that the table's entries can be made from the functions they and the
# modules define before the library is linked.
function(nx_kernel_deliverable name)
  cmake_parse_arguments(A "" "LINE;GENERATION" "" ${ARGN})
  file(GLOB gen_sources CONFIGURE_DEPENDS ${A_GENERATION}/*.cpp)
  get_property(modules GLOBAL PROPERTY NX_KERNEL_${A_LINE}_MODULES)
  # Libraries of this build alone (NX_KERNEL_<name>_LIBS), reached from its
  # generation sources.
  get_property(own_libs GLOBAL PROPERTY NX_KERNEL_${name}_LIBS)
  set(table ${A_GENERATION}/exports.txt)
  if(EXISTS ${table})
    add_library(${name}_own OBJECT ${gen_sources})
    nx_kernel_code(${name}_own)
    target_include_directories(${name}_own PRIVATE ${NX_KERNEL_${A_LINE}_ROOT} ${PROJECT_SOURCE_DIR} ${A_GENERATION})
    target_link_libraries(${name}_own PRIVATE ${modules} ${own_libs})
    set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports.cpp)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports.map)
    set(inputs $<TARGET_OBJECTS:${name}_own>)
    foreach(m IN LISTS modules)
      list(APPEND inputs $<TARGET_FILE:${m}>)
    endforeach()
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/generations/shared/*.txt)
    add_custom_command(OUTPUT ${entries} ${map}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/kernel_exports.py --nm ${CMAKE_NM} --list ${table}
              --entries ${entries} --map ${map} --missing ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports_missing.txt
              ${inputs}
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/kernel_exports.py ${table} ${lists} ${inputs} ${name}_own ${modules}
      COMMAND_EXPAND_LISTS VERBATIM)
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_own> ${entries})
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  else()
    add_library(${name} SHARED ${gen_sources})
  endif()
  nx_kernel_code(${name})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_include_directories(${name} PRIVATE ${NX_KERNEL_${A_LINE}_ROOT} ${PROJECT_SOURCE_DIR} ${A_GENERATION})
  # Raw flags rather than $<LINK_LIBRARY:WHOLE_ARCHIVE,...>: modules that
  # depend on each other also appear as plain link items, which the feature
  # form refuses.
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${modules} -Wl,--no-whole-archive ${own_libs})
  # A kernel's calls to its own functions, the host peers built into it
  # included, bind inside the library rather than through its PLT: the
  # host loads kernels with no library of its own defining their names.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
  set_property(GLOBAL APPEND PROPERTY NX_KERNEL_DELIVERABLES ${name})
  nx_loaded_module(${name})
endfunction()

function(nx_make_kernel_deliverables)
  get_property(list GLOBAL PROPERTY NX_KERNEL_DELIVERABLE_SPECS)
  foreach(spec IN LISTS list)
    string(REPLACE "|" ";" parts "${spec}")
    list(GET parts 0 name)
    list(GET parts 1 line)
    list(GET parts 2 dir)
    nx_kernel_deliverable(${name} LINE ${line} GENERATION ${dir})
  endforeach()
  get_property(kernels GLOBAL PROPERTY NX_KERNEL_DELIVERABLES)
  if(kernels)
    add_custom_target(kernels ALL DEPENDS ${kernels})
  endif()
endfunction()

# Declared by the kernel folders, made once all modules are known.
function(nx_declare_kernel name line dir)
  set_property(GLOBAL APPEND PROPERTY NX_KERNEL_DELIVERABLE_SPECS "${name}|${line}|${dir}")
endfunction()
