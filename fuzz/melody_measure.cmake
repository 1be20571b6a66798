# The player plug-in and its port engine over a melody, as a media resource
# measures it and a host plays it:
#   build-fuzz/fuzz/fuzz_melody_measure -max_len=4096 fuzz/corpus/melody_measure
set(melody_folder ${PROJECT_SOURCE_DIR}/sound/tonelib5zq)
nx_fuzz_target(fuzz_melody_measure fuzz_melody_measure.cpp ${melody_folder}/plugin_api.cpp
  ${melody_folder}/port_engine.cpp ${melody_folder}/port_smf_reader.cpp ${melody_folder}/port_melody_reader.cpp)
target_link_libraries(fuzz_melody_measure PRIVATE plat_sys)
