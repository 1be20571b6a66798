# The pixel-map operations with the sizes and rectangles a page can ask for:
#   build-fuzz/fuzz/fuzz_pixmap_ops -max_len=1094 fuzz/corpus/pixmap_ops
file(GLOB pixmap_ops_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kernel/tova/libcodec/tova_wwwpixmap*.cpp)
nx_fuzz_target(fuzz_pixmap_ops fuzz_pixmap_ops.cpp ${pixmap_ops_sources} ${libtova}/guibase/tova_rect.cpp)
