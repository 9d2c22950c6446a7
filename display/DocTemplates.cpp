#include "display/DocTemplates.h"

#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/SerialDoc.h"
#include "display/Resource.h"
#include "display/frames/ChildFrame.h"
#include "display/frames/ChildFrameSerial.h"
#include "platform/StringTable.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"

namespace {

// The frame of a reprocess document until the frame with its own views
// takes its place: the base frame, its placement kept in the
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

// The frame of each document kind builds its own set of views; the view of
// a template only serves the template's bookkeeping. Until the other
// display frames and views land, these stand in for them.
using PlaybackFrame = CMDIChildWnd; // the playback frame
using ReprocessFrame = CDocumentFrame<IDS_WND_STATE_REPROCESS_FRAME>;
using CollectFrame = CChildFrameSerial;
using ProfileView = CView;   // the profile chart view
using TabView = CView;       // the tabular view
using ShipTrackView = CView; // the ship-track view
using ReprocessView = CView; // the reprocess view

template <class Doc, class Frame, class View>
CDocTemplate* Add(COstrelApp& app)
{
    return app.AddDocTemplate(CMultiDocTemplate::Make<Doc, Frame, View>(IDR_DOCUMENT));
}

} // namespace

void RegisterDocTemplates(COstrelApp& app)
{
    Add<CPlaybackDoc, PlaybackFrame, ProfileView>(app);
    Add<CPlaybackDoc, PlaybackFrame, TabView>(app);
    app.m_pPlaybackTemplate = Add<CPlaybackDoc, PlaybackFrame, ShipTrackView>(app);
    app.m_pReprocessTemplate = Add<CReprocessDoc, ReprocessFrame, ReprocessView>(app);
    Add<CSerialDoc, CollectFrame, ProfileView>(app);
    Add<CSerialDoc, CollectFrame, ShipTrackView>(app);
    app.m_pCollectTemplate = Add<CSerialDoc, CollectFrame, TabView>(app);
}
