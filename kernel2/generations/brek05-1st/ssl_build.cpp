// The BREK05-1st build's SSL ways over the browser's SSL library.
#include "ssl_build.h"

#include "generations/brek05-1st/ssl/ssl_library.h"

namespace {

bool SetUp(void* ssl_library)
{
    return tova2::brek051::SSL_SetUpBrek051(static_cast<tova2::TSSLLibrary*>(ssl_library)) != 0;
}

}  // namespace

const TKernelSSLBuild gBrek051SSLBuild = {SetUp};
