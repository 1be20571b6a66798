# The vector-animation player's movie reader (plain and deflated movies).
find_package(ZLIB REQUIRED)
nx_fuzz_target(fuzz_movie fuzz_movie.cpp ${PROJECT_SOURCE_DIR}/outside/flashlite3/flashlite3_movie.cpp)
target_link_libraries(fuzz_movie PRIVATE ZLIB::ZLIB)
