# The operator pages' own texts that come from the network: x-tvxca method
# lists and actions, the elements of a certificate-authority page as its parser
# hands them over, and broadcast media links with their parameters, over the
# core library they use:
#   build-fuzz/fuzz/fuzz_operator_links fuzz/corpus/operator_links
set(operator_brek ${PROJECT_SOURCE_DIR}/kernel/package/brek)
nx_fuzz_target(fuzz_operator_links fuzz_operator_links.cpp ${charset_sources} ${operator_brek}/tova_xtvxca.cpp
  ${operator_brek}/xtvxca/brek_xtvxca_action.cpp ${operator_brek}/xtvxca/brek_xtvxca_results.cpp
  ${operator_brek}/tova_medialink.cpp)
