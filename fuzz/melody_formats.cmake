# The media data kinds and the "melo" container with its track decoder:
#   build-fuzz/fuzz/fuzz_melody_formats -max_len=4096 fuzz/corpus/melody_formats
nx_fuzz_target(fuzz_melody_formats fuzz_melody_formats.cpp ${PROJECT_SOURCE_DIR}/sound/tonelib5zq/qto_format.cpp
  ${PROJECT_SOURCE_DIR}/sound/tonelib5zq/media_kinds.cpp)
