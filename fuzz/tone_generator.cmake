# The emulated tone generator's registers, FIFOs, sequencers and stream
# channels over the real synthesizer module:
#   build-fuzz/fuzz/fuzz_tone_generator -max_len=4096 fuzz/corpus/tone_generator
set(melody_folder ${PROJECT_SOURCE_DIR}/sound/tonelib5zq)
set(tonegenzq_folder ${PROJECT_SOURCE_DIR}/sound/tonegenzq)
nx_fuzz_target(fuzz_tone_generator fuzz_tone_generator.cpp ${melody_folder}/emu_registers.cpp
  ${melody_folder}/emu_sequencer.cpp ${melody_folder}/emu_stream.cpp ${melody_folder}/emu_codec.cpp
  ${melody_folder}/dls_handler.cpp ${melody_folder}/midi_encoding.cpp ${melody_folder}/engine_3d.cpp ${tonegenzq_folder}/tonegenzq.cpp
  ${tonegenzq_folder}/zq_tables.cpp ${tonegenzq_folder}/zq_voices.cpp ${tonegenzq_folder}/zq_parts.cpp)
target_link_libraries(fuzz_tone_generator PRIVATE plat_sys)
