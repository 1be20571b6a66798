# tonegen's reader of downloadable sound collections and the voices that
# play what it read:
#   build-fuzz/fuzz/fuzz_dls_reader -max_len=4096 fuzz/corpus/dls_reader
set(tonegen_folder ${PROJECT_SOURCE_DIR}/sound/tonegen)
set(tonegenzq_folder ${PROJECT_SOURCE_DIR}/sound/tonegenzq)
nx_fuzz_target(fuzz_dls_reader fuzz_dls_reader.cpp ${tonegen_folder}/tg_dls.cpp ${tonegen_folder}/tg_synth.cpp
  ${tonegen_folder}/tg_user.cpp ${tonegen_folder}/tg_bank.cpp ${tonegenzq_folder}/zq_tables.cpp
  ${tonegenzq_folder}/zq_voices.cpp ${tonegenzq_folder}/zq_parts.cpp)
