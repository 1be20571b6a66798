// Generation descriptor of the BREK05-1st kernel build.
#include "generation.h"
#include "ssl_build.h"
#include "tova/libinet/http/tova_http_stream.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fSSLBuild = &gBrek051SSLBuild,
    .fHTTPStreamRules = tova2::http::kHTTPRules_Brek051,
};
