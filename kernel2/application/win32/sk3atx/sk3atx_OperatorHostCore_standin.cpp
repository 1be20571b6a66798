// Stand-in for the operator layer's host core, until that layer is built:
// its set-up and teardown have nothing to bring up yet.
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"

namespace tova2 {

namespace {

class COperatorHostCore final : public CKernelHostCore {
public:
    tova_bool SetUpOperatorLayer() override { return tova_true; }
    void TearDownOperatorLayer() override {}
};

}  // namespace

CKernelHostCore* NewOperatorHostCore()
{
    static COperatorHostCore core;
    return &core;
}

void DeleteOperatorHostCore(CKernelHostCore* core) { (void)core; }

}  // namespace tova2
