// The browser's font table as the depot's fonts read it until the
// preferences hold one: every size and set goes to one host-made default
// font, over the host's eight font-size words' usual values.
#include "tova/libwww/browser/tova_depot_font.h"

namespace tova2 {

namespace {

const TPageFontDef kDefault = {0, nullptr, 0, 0, -1, 0, nullptr, 0, 0, {0, 0, 0, 0}, nullptr};
const TPageFontTable kTable = {{32, 32, 24, 18, 16, 13, 10, 9}, nullptr, 0, &kDefault, 1};

}  // namespace

const TPageFontTable* gTova2FontTable = nullptr;

const TPageFontTable* TPageDepot_FontTable(TPageDepot*) { return gTova2FontTable ? gTova2FontTable : &kTable; }

}  // namespace tova2
