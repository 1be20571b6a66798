// Generation descriptor of the oldest generation kernel build.
#include "generation.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 161,
    .fName = "oldest generation",
    .fFileTitle = "nexasim_0401",
    .fPaneArrivalRule = kPaneArrival_Oldest,
    .fPaneParamLists = true,
    .fContentsOldest = true,
    .fPaneLimitOnly32 = true,
    .fFrameSetOneSize = true,
    .fPageSizeOldest = true,
    .fParserKeepsContent = true,
    .fPackageOldest = true,
    .fDepotOldest = true,
    .fAddressListOldest = true,
    .fTargetsStayInWindow = true,
    .fHostLayerOldest = true,
    .fCookieDomainsOldest = true,
    .fMailLinksOldest = true,
    .fCertActionViewer = true,
};
