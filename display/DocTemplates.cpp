#include "display/DocTemplates.h"

#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/SerialDoc.h"
#include "display/Resource.h"
#include "display/frames/ChildFrame.h"
#include "display/frames/ChildFramePlayback.h"
#include "display/frames/ChildFrameReprocess.h"
#include "display/views/ProfileView.h"
#include "display/views/ReprocessView.h"
#include "platform/StringTable.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/View.h"

namespace {

// The frame of a collect document until the collect frame with its own
// views takes its place: the base frame, its placement kept in the
// section of string `section`, with the template's view filling it.
template <UINT section>
class CDocumentFrame : public CChildFrame {
public:
    CDocumentFrame()
    {
        BuildWindowStatePath(m_frameState.m_strFileName);
        m_frameState.m_strSection = LoadStringText(section);
    }

protected:
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        return !context || !context->m_pNewViewClass || CreateView(context, AFX_IDW_PANE_FIRST) ? TRUE : FALSE;
    }
};

using CCollectFrame = CDocumentFrame<IDS_WND_STATE_COLLECT_FRAME>;

} // namespace

void RegisterDocTemplates(COstrelApp& app)
{
    // The playback frame builds its own views; the template's names the kind.
    app.m_pPlaybackTemplate =
        app.AddDocTemplate(CMultiDocTemplate::Make<CPlaybackDoc, CChildFramePlayback, CProfileView>(IDR_DOCUMENT));
    app.m_pReprocessTemplate =
        app.AddDocTemplate(CMultiDocTemplate::Make<CReprocessDoc, CChildFrameReprocess, CReprocessView>(IDR_DOCUMENT));
    app.m_pCollectTemplate = app.AddDocTemplate(CMultiDocTemplate::Make<CSerialDoc, CCollectFrame, CView>(IDR_DOCUMENT));
}
