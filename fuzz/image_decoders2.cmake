# The second line's image decoders, one target each (GIF with its LZW
# decompressor, BMP, PNG over libpng, JPEG over libjpeg), over its pixel maps, memory manager and byte routines:
#   build-fuzz/fuzz/fuzz_decoder2_gif -max_len=4096 fuzz/corpus/decoder2_gif
foreach(decoder GIF BMP PNG JPEG)
  string(TOLOWER ${decoder} name)
  nx_fuzz_linked_target(fuzz_decoder2_${name} fuzz_image_decoder2.cpp
    tova2_codec tova2_lzw tova2_memory tova2_clib tova_clib brek082_memory tova_tank)
  target_compile_definitions(fuzz_decoder2_${name} PRIVATE FUZZ_DECODER2_${decoder})
  target_link_libraries(fuzz_decoder2_${name} PRIVATE tova2_codec)
  # The core library's thread-local tank counter links only into a fixed-address program.
  target_link_options(fuzz_decoder2_${name} PRIVATE -no-pie)
endforeach()
