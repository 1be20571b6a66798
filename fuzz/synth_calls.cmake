# Each synthesizer module's entry block driven by a sequence of calls:
#   build-fuzz/fuzz/fuzz_synth_tonegen -max_len=4096 fuzz/corpus/synth_tonegen
set(tonegen_folder ${PROJECT_SOURCE_DIR}/sound/tonegen)
set(tonegenzq_folder ${PROJECT_SOURCE_DIR}/sound/tonegenzq)
set(tonegenzq_sources ${tonegenzq_folder}/zq_tables.cpp ${tonegenzq_folder}/zq_voices.cpp
  ${tonegenzq_folder}/zq_parts.cpp)
nx_fuzz_target(fuzz_synth_tonegen fuzz_synth_calls.cpp ${tonegen_folder}/tonegen.cpp ${tonegen_folder}/tg_dls.cpp
  ${tonegen_folder}/tg_synth.cpp ${tonegen_folder}/tg_user.cpp ${tonegen_folder}/tg_bank.cpp ${tonegenzq_sources})
nx_fuzz_target(fuzz_synth_tonegenzq fuzz_synth_calls.cpp ${tonegenzq_folder}/tonegenzq.cpp ${tonegenzq_sources})
