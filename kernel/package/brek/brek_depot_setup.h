// Operator extensions: the operator set-up of the page depots' class record.
//
// The least the operator extensions do for the depots: register their
// extended image type on the GIF decoder class and give every page the depot
// flags it starts with (forms modified, sub-resources of other URLs allowed,
// images still loading drawn without a placeholder).
#pragma once

#include "tova/libwww/depot/tova_page_depot.h"

inline constexpr int32_t kBrekImageType_Extended = 10010;
inline constexpr int32_t kBrekImageType_GIF = 14;
inline constexpr uint32_t kBrekDepotFlags =
    TOVA_DEPOT_FORMS_MODIFIED | TOVA_DEPOT_SUBRESOURCES_ALLOWED | TOVA_DEPOT_NO_LOADING_PLACEHOLDER;

// Run after the browser registered its decoders. False when the GIF decoder
// is not registered or the decoder table is full; the depot flags are set
// either way.
tova_bool BrekOperator_SetUpDepotClass(TPageDepotClass* klass);
