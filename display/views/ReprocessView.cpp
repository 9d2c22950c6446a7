/*
 * Reports the progress of a reprocessing run as ensemble numbers on the frame's Processing bar.
 * The constructor routes WM_NEW_ENSEMBLE to a handler that takes an ensemble from the feed, checks
 * it and hands the frame its text. Apart from that, the first update asks the user to confirm
 * converted options, and the deployment text is built on demand from the document.
 */
#include "display/views/ReprocessView.h"

#include "app/ChildFrameInterface.h"
#include "app/OstrelDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "display/views/ViewSources.h"
#include "options/OptionValidation.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "platform/ui/FrameWnd.h"

namespace {

constexpr const char* kEarlyVersionWarning = "The data was collected with an early version of Ostrel\n\n"
                                             "Options on the Transform page have changed\n\n"
                                             "Please confirm that the options are correct";

} // namespace

CReprocessView::CReprocessView()
{
    MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM lParam) { return OnNewEnsemble(wParam, lParam); });
}

CReprocessView::~CReprocessView() = default;

void CReprocessView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    auto* doc = dynamic_cast<COstrelDoc*>(GetDocument());
    if (!doc || !doc->m_pOptions->ConvertedFromEarlyVersion)
        return;
    AfxMessageBox(kEarlyVersionWarning);
    // The page is chosen before the command is posted, so that it is already set when the command
    // is handled.
    doc->m_pOptions->m_OptionsSheet.SetActivePage(static_cast<int>(OptionSheetPage::Transformation));
    // Through the frame, so that the processing settings open after this
    // update has ended.
    if (CFrameWnd* frame = GetParentFrame())
        frame->PostMessage(WM_COMMAND, IDC_PROCESSING_SETTINGS, 0);
}

std::string CReprocessView::GetProcessingDeploymentText() const
{
    const auto* doc = dynamic_cast<const COstrelDoc*>(GetDocument());
    // Without a document of this type the label stands alone.
    return "Processing Deployment:  " + (doc ? doc->GetDeploymentText() : std::string());
}

LRESULT CReprocessView::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    auto* frame = dynamic_cast<IChildFrame*>(GetParentFrame());
    if (!wParam || !frame)
        return 0;
    // A reprocessing run has one feed, the frame's short-term one.
    FeedFromParam(wParam)->TakeEnsemble(m_ens);
    // m_ens is already overwritten here, so it can hold an ensemble whose number was not shown.
    if (!m_ens.is_valid())
        return 0;
    // An announcement still queued when the run ended must not cover its "Done!".
    const auto* run = dynamic_cast<const CSerialDoc*>(GetDocument());
    // A document of another type leaves run null, and the number is then shown without this check.
    if (run && !run->IsConnected())
        return 0;
    CVariableLeader leader(TRUE);
    m_ens >> leader;
    if (leader.IsPresent())
        frame->SetProcessingText(FormatText("Ens %d", static_cast<int>(leader.GetEnsembleNumber())));
    return 0;
}
