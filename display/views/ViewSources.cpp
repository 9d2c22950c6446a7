/*
 * Finds the frame around a view and fetches the ensemble it should show, from the feed if one is
 * given, else from the playback reader. A missing frame is answered with defaults, so callers can
 * pass on a null result unchecked.
 */
#include "display/views/ViewSources.h"

#include "app/PlaybackDoc.h"
#include "core/Ens.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/View.h"

IViewFrame* FindViewFrame(const CView& view)
{
    return dynamic_cast<IViewFrame*>(view.GetParentFrame());
}

IChartFrame* FindChartFrame(const CView& view)
{
    return dynamic_cast<IChartFrame*>(view.GetParentFrame());
}

bool TakeViewEnsemble(WPARAM feed, CDocument* doc, CEns& ens)
{
    if (feed) {
        FeedFromParam(feed)->TakeEnsemble(ens);
        return true;
    }
    // The ensemble the playback reader framed last.
    auto* playback = dynamic_cast<CPlaybackDoc*>(doc);
    // Another kind of document, no reader, or a reader without an ensemble all end in null here.
    const CEns* current = playback && playback->m_pReader ? playback->m_pReader->GetEns() : nullptr;
    if (!current)
        return false;
    ens = *current;
    return true;
}

BOOL IsViewBandInFirstSet(const IViewFrame* frame, int band)
{
    return frame ? frame->IsBandInFirstSet(band) : TRUE;
}

BOOL IsViewBandMissing(const IViewFrame* frame, int band)
{
    return frame ? frame->IsBandMissing(band) : FALSE;
}
