# The port engine's melody readers and the MIDI text scan:
#   build-fuzz/fuzz/fuzz_melody_readers -max_len=4096 fuzz/corpus/melody_readers
set(melody_folder ${PROJECT_SOURCE_DIR}/sound/tonelib5zq)
nx_fuzz_target(fuzz_melody_readers fuzz_melody_readers.cpp ${melody_folder}/port_smf_reader.cpp
  ${melody_folder}/port_melody_reader.cpp)
