# The standard MIDI file and "melo" sequencers played through the channel
# state, the event encoding and the DLS handler:
#   build-fuzz/fuzz/fuzz_melody_sequencers -max_len=4096 fuzz/corpus/melody_sequencers
set(melody_folder ${PROJECT_SOURCE_DIR}/sound/tonelib5zq)
nx_fuzz_target(fuzz_melody_sequencers fuzz_melody_sequencers.cpp ${melody_folder}/smf_sequencer.cpp
  ${melody_folder}/qto_sequencer.cpp ${melody_folder}/qto_format.cpp ${melody_folder}/midi_state.cpp
  ${melody_folder}/midi_encoding.cpp ${melody_folder}/dls_handler.cpp ${melody_folder}/sample_manager.cpp)
