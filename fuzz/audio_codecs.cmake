# The audio module's codecs and its resampler:
#   build-fuzz/fuzz/fuzz_audio_codecs -max_len=4096 fuzz/corpus/audio_codecs
nx_fuzz_target(fuzz_audio_codecs fuzz_audio_codecs.cpp ${PROJECT_SOURCE_DIR}/sound/pcmpipe/pp_codecs.cpp
  ${PROJECT_SOURCE_DIR}/sound/pcmpipe/pp_audio.cpp ${PROJECT_SOURCE_DIR}/sound/tonelib5zq/emu_codec.cpp
  ${PROJECT_SOURCE_DIR}/platform/sys/library.cpp)
target_link_libraries(fuzz_audio_codecs PRIVATE dl)
