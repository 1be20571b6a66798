# The second line's operator sniffers, character-set guess and mail-address
# recogniser, over bytes as a server or a page sends them:
#   build-fuzz/fuzz/fuzz_brek2_sniff -max_len=2048 fuzz/corpus/brek2_sniff
#   build-fuzz/fuzz/fuzz_brek2_guess -max_len=2048 fuzz/corpus/brek2_guess
#   build-fuzz/fuzz/fuzz_brek2_mail -max_len=2048 fuzz/corpus/brek2_mail
#   build-fuzz/fuzz/fuzz_brek2_image -max_len=4096 fuzz/corpus/brek2_image
add_library(fuzz_brek2_leaf_peers OBJECT ${fuzz_peers})
target_include_directories(fuzz_brek2_leaf_peers PRIVATE ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
target_compile_options(fuzz_brek2_leaf_peers PRIVATE ${fuzz_flags})
nx_fuzz_linked_target(fuzz_brek2_sniff fuzz_brek2_sniff.cpp tova2_brek2_package)
nx_fuzz_linked_target(fuzz_brek2_guess fuzz_brek2_guess.cpp)
nx_fuzz_linked_target(fuzz_brek2_mail fuzz_brek2_mail.cpp)
nx_fuzz_linked_target(fuzz_brek2_image fuzz_brek2_image.cpp)
foreach(target fuzz_brek2_sniff fuzz_brek2_guess fuzz_brek2_mail fuzz_brek2_image)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:fuzz_brek2_leaf_peers>)
  target_link_libraries(${target} PRIVATE tova2_brek2_package tova_clib tova_tank)
  target_link_options(${target} PRIVATE -no-pie)
endforeach()
target_sources(fuzz_brek2_mail PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
target_sources(fuzz_brek2_image PRIVATE $<TARGET_OBJECTS:fuzz_generation2>)
