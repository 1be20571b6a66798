# The image decoders, one target each (GIF with its LZW decoder, BMP, PNG over
# libpng, JPEG over libjpeg), over the pixel maps and the core library.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
file(GLOB codec_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/tova/libcodec/*.cpp)
set(guibase_sources ${libtova}/guibase/tova_rect.cpp)
foreach(decoder GIF BMP PNG JPEG)
  string(TOLOWER ${decoder} name)
  nx_fuzz_target(fuzz_decoder_${name} fuzz_image_decoder.cpp ${codec_sources} ${guibase_sources})
  target_compile_definitions(fuzz_decoder_${name} PRIVATE FUZZ_DECODER_${decoder})
  target_link_libraries(fuzz_decoder_${name} PRIVATE PNG::PNG JPEG::JPEG)
endforeach()
