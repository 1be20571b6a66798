// The operator layer's host core: the library always makes this one. Its
// set-up and teardown are the operator glue's, over this core's browser and
// display interface.
#include "application/win32/operator/hostop_Glue.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"

namespace tova2 {

namespace {

class COperatorHostCore final : public CKernelHostCore {
public:
    tova_bool SetUpOperatorLayer() override
    {
        fOperator = TOperatorHostCore{};
        fOperator.fBrowser = Browser();
        fOperator.fDisplay = &fDisplay;
        return OperatorHostCore_SetUp(&fOperator) != 0;
    }
    void TearDownOperatorLayer() override { OperatorHostCore_TearDown(&fOperator); }

private:
    TOperatorHostCore fOperator{};
};

}  // namespace

CKernelHostCore* NewOperatorHostCore()
{
    static COperatorHostCore core;
    return &core;
}

void DeleteOperatorHostCore(CKernelHostCore* core) { (void)core; }

}  // namespace tova2
