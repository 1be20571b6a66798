# Off-screen drawing in both back ends over the pixel maps it draws from:
#   build-fuzz/fuzz/fuzz_offscreen -max_len=1200 fuzz/corpus/offscreen
file(GLOB offscreen_pixmap_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/tova/libcodec/tova_wwwpixmap*.cpp)
nx_fuzz_target(fuzz_offscreen fuzz_offscreen.cpp ${PROJECT_SOURCE_DIR}/kernel/tova/liboffsc/tova_offscreen.cpp
  ${offscreen_pixmap_sources} ${libtova}/guibase/tova_rect.cpp)
