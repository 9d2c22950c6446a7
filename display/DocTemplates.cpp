#include "display/DocTemplates.h"

#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/SerialDoc.h"
#include "display/Resource.h"
#include "display/frames/ChildFramePlayback.h"
#include "display/frames/ChildFrameReprocess.h"
#include "display/frames/ChildFrameSerial.h"
#include "display/views/ReprocessView.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/View.h"

namespace {

// The frame of each document kind builds its own set of views; the view of
// a template only serves the template's bookkeeping, except the reprocess
// frame's, which is its one view.
using PlaybackFrame = CChildFramePlayback;
using ReprocessFrame = CChildFrameReprocess;
using CollectFrame = CChildFrameSerial;
using ProfileView = CView;   // the profile chart view
using TabView = CView;       // the tabular view
using ShipTrackView = CView; // the ship-track view
using ReprocessView = CReprocessView;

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
