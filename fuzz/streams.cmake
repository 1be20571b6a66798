# The handle streams (pipe, memory view, growable memory) and the pump and
# copier over them, each against a model of the bytes it holds:
#   build-fuzz/fuzz/fuzz_streams -max_len=1201 fuzz/corpus/streams
nx_fuzz_target(fuzz_streams fuzz_streams.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/libsk/sk_hstream.cpp
  ${PROJECT_SOURCE_DIR}/kernel/tova/libsk/sk_stream.cpp)
