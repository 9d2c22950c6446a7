#pragma once
// Views under test: a frame that answers the views' questions with fixed
// band facts and units, a feed that hands out a given ensemble, and a
// playback document whose current ensemble a test sets.

#include "app/PlaybackDoc.h"
#include "core/Ens.h"
#include "core/WindowMessages.h"
#include "display/views/ViewSources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/View.h"
#include "tests/support/EnsembleFactory.h"

namespace viewtest {

class TestViewFrame : public CFrameWnd, public IViewFrame {
public:
    TestViewFrame();
    ~TestViewFrame() override;

    BOOL IsBandMissing(int band) const override { return band == m_nMissingBand; }
    BOOL IsBandInFirstSet(int band) const override { return band != m_nSecondSetBand; }
    int GetVelocityUnit() const override { return m_nVelUnit; }
    int GetDepthUnit() const override { return m_nDepthUnit; }

    // Makes a view of the frame's document, with the frame's window around it.
    template <class View>
    View* AddView(CDocument* doc, int width = 1200, int height = 400)
    {
        auto* view = new View;
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        if (!view->Create(this, AFX_IDW_PANE_FIRST, &context))
            return nullptr;
        view->MoveWindow(0, 0, width, height);
        return view;
    }

    int m_nMissingBand = -1;
    int m_nSecondSetBand = -1;
    int m_nVelUnit = 1;
    int m_nDepthUnit = 0;
};

class TestFeed : public IEnsembleFeed {
public:
    void TakeEnsemble(CEns& ens) override
    {
        ens = m_ens;
        ++m_nTaken;
    }
    WPARAM AsWParam() { return FeedParam(this); }
    // The factory's ensemble becomes the newest, announced to the view.
    void Announce(CWnd& view, const testsupport::EnsembleFactory& factory)
    {
        factory.BuildInto(m_ens);
        view.SendMessage(WM_NEW_ENSEMBLE, AsWParam());
    }

    CEns m_ens;
    int m_nTaken = 0;
};

// A playback document with a file open: its reader's record is the
// current ensemble.
class TestPlaybackDoc : public CPlaybackDoc {
public:
    TestPlaybackDoc()
    {
        m_pReader = std::make_unique<CEnsFileIO>();
        m_bPlaybackFileOpen = 1;
    }
    CEns& Current() { return *m_pReader->GetEns(); }
};

} // namespace viewtest
