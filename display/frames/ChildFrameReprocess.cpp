/*
 * Builds a frame with one text pane and one button bar, and moves progress text to and from a
 * static field on that bar. CreateViews records the pane in m_shortViews, and CreateControlBars
 * returns -1 when the bar cannot be made.
 */
#include "display/frames/ChildFrameReprocess.h"

#include "display/Resource.h"
#include "platform/StringTable.h"
#include "platform/ui/Controls.h"


namespace {

const BarButton kReprocessButtons[] = {
    {IDC_PROCESSING_SETTINGS, IDB_PROCESSING_SETTINGS, IDS_TIP_PROCESSING_SETTINGS},
    {IDC_REPROCESS_GO, IDB_REPROCESS_GO, IDS_TIP_REPROCESS_GO},
    {IDC_REPROCESS_STOP, IDB_REPROCESS_STOP, IDS_TIP_REPROCESS_STOP},
};

} // namespace

CChildFrameReprocess::CChildFrameReprocess()
{
    BuildWindowStatePath(m_frameState.m_strFileName);
    m_frameState.m_strSection = LoadStringText(IDS_WND_STATE_REPROCESS_FRAME);
}

CChildFrameReprocess::~CChildFrameReprocess() = default;

BOOL CChildFrameReprocess::CreateViews(LPCREATESTRUCT, CCreateContext* context)
{
    m_shortViews[0] = nullptr;
    m_shortViews[1] = nullptr;
    // Without a view class in the context creation still succeeds and both slots stay null, so
    // readers of the list must expect a null first entry.
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    CView* view = CreateView(context, AFX_IDW_PANE_FIRST);
    if (!view)
        return FALSE;
    m_shortViews[0] = view;
    return TRUE;
}

int CChildFrameReprocess::CreateControlBars()
{
    return CreateProcessingBar() ? 0 : -1;
}

BOOL CChildFrameReprocess::CreateProcessingBar()
{
    if (!m_wndProcessingBar.Create(this, IDD_REPROCESS_BAR, CBRS_TOP, AFX_IDW_PROCESSING_BAR))
        return FALSE;
    // The images after those a Graph bar would take.
    SetUpBarButtons(m_wndProcessingBar, kReprocessButtons, GRAPH_BAR_BITMAPS);
    return TRUE;
}

void CChildFrameReprocess::SetProcessingText(const std::string& text)
{
    CStatic field;
    // When the attach fails the text is dropped without notice, and GetProcessingText likewise
    // returns an empty string.
    if (field.Attach(m_wndProcessingBar.GetDlgItem(IDC_PROCESSING_TEXT)))
        field.SetWindowText(text);
}

std::string CChildFrameReprocess::GetProcessingText() const
{
    CStatic field;
    return field.Attach(m_wndProcessingBar.GetDlgItem(IDC_PROCESSING_TEXT)) ? field.GetWindowText() : std::string();
}

