# The PDF glue library with its engine stand-in over MuPDF (MuPDF itself is not instrumented).
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
set(docjoin_dir ${PROJECT_SOURCE_DIR}/docjoin)
nx_fuzz_target(fuzz_docjoin fuzz_docjoin.cpp ${docjoin_dir}/pdf_stub.cpp ${docjoin_dir}/doc_join.cpp
  ${docjoin_dir}/doc_join_doc.cpp ${docjoin_dir}/doc_join_outline.cpp ${docjoin_dir}/doc_join_view.cpp
  ${docjoin_dir}/doc_join_font.cpp ${docjoin_dir}/pdf_data_store.cpp
  ${PROJECT_SOURCE_DIR}/outside/pdfkit/pdfkit_context.cpp ${PROJECT_SOURCE_DIR}/outside/pdfkit/pdfkit_pageview.cpp)
target_link_libraries(fuzz_docjoin PRIVATE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} ${MUJS_LIBRARY} ${GUMBO_LIBRARY}
  ${OPENJP2_LIBRARY} ${JBIG2DEC_LIBRARY} ${HARFBUZZ_LIBRARY} Freetype::Freetype JPEG::JPEG ZLIB::ZLIB m)
