#pragma once
// A child frame of profile views for the view tests and the benchmarks:
// one view of every chart kind in a row of its main splitter, all on the raw
// feed and set up as the collect frame sets up its profile views, in the
// MDI area of the program's main frame (offscreen), with the document's
// options from the test option host.

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/OstrelDoc.h"
#include "app/Resource.h"
#include "core/FixedLeader.h"
#include "core/Unit.h"
#include "display/frames/ChildFrame.h"
#include "display/views/ProfileView.h"
#include "platform/ui/DocTemplate.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QMainWindow>
#include <QMdiArea>

#include <iterator>
#include <memory>
#include <vector>

struct ViewSpec {
    int kind;
    int band;
    const char* title;
};

// Every kind: velocity components and magnitude of both bands, data
// quality of both bands, the vertical beam, and the combined charts.
inline const ViewSpec kViews[] = {
    {CHART_KIND_VELOCITY, 0, "BB Components"},    {CHART_KIND_MAG_DIR, 0, "BB Velocity"},
    {CHART_KIND_QUALITY, 0, "BB Data Quality"},   {CHART_KIND_VB_QUALITY, 0, "VB Data Quality"},
    {CHART_KIND_VB_VELOCITY, 0, "VB Velocity"},   {CHART_KIND_MAG_DIR, 1, "NB Velocity"},
    {CHART_KIND_QUALITY, 1, "NB Data Quality"},   {CHART_KIND_MAG_DIR_BOTH, 2, "BB/NB Velocity"},
    {CHART_KIND_QUALITY_BOTH, 2, "BB/NB Data Quality"},
};
inline constexpr int kViewCount = static_cast<int>(std::size(kViews));

// The main hider holds one profile view of each kind in a row, all on the
// raw feed, set up as the collect frame sets up its profile views.
class ProfileTestFrame : public CChildFrame {
public:
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndMainHider.CreateHider(this, 1, kViewCount, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
            return FALSE;
        for (int i = 0; i < kViewCount; ++i) {
            auto* view = dynamic_cast<CProfileView*>(
                CreatePane(m_wndMainHider, 0, i, [] { return new CProfileView; }, 200, 300, context));
            if (!view)
                return FALSE;
            view->PointUnitsAt(*this);
            view->m_chart.SetUp(CHART_KIND_EMPTY, 0.0, 100.0, -10.0, 10.0, kViews[i].title);
            view->m_chart.m_nBand = kViews[i].band;
            view->m_nBand = kViews[i].band;
            view->m_nChartKind = kViews[i].kind;
            view->m_strTitle = kViews[i].title;
            m_views[static_cast<std::size_t>(i)] = view;
            m_rawViews[static_cast<std::size_t>(i)] = view;
        }
        return TRUE;
    }
    void SetGraphBarTarget(int id) override { m_targets.push_back(id); }

    CProfileView* View(int i) const { return dynamic_cast<CProfileView*>(m_views[static_cast<std::size_t>(i)]); }

    std::vector<int> m_targets;
};

class ProfileTestDoc : public COstrelDoc {};

// Broad band in the first set, narrow band in the second, both in earth
// coordinates, with the vertical beam.
inline testsupport::EnsembleOptions RunOptions()
{
    testsupport::EnsembleOptions o;
    o.bins = 20;
    o.secondSet = true;
    o.secondSetBins = 15;
    o.coordTransform = COORD_EARTH;
    o.verticalBeam = true;
    o.verticalBeamCells = 10;
    return o;
}

// The factory's ensemble.
inline CEns Build(const testsupport::EnsembleFactory& f)
{
    CEns ens;
    f.BuildInto(ens);
    return ens;
}

// An ensemble of `o` numbered `number` in both sets.
inline CEns Numbered(DWORD number, testsupport::EnsembleOptions o = RunOptions())
{
    testsupport::EnsembleFactory f(o);
    f.EnsembleNumber(number).EnsembleNumber(number, 1);
    return Build(f);
}

// The program's main frame with one open document in a ProfileTestFrame
// (or another test frame): a new document, or a playback document of the
// file at `path`. Data kind 2: both profile sets, the first broad band.
template <class Doc, class Frame = ProfileTestFrame, class View = CProfileView>
struct ProfileFrameWorldOf {
    explicit ProfileFrameWorldOf(const char* path = nullptr)
    {
        if (!m_main.LoadFrame(IDR_MAINFRAME))
            return;
        m_app.m_pMainWnd = &m_main;
        m_main.GetMainWindow()->resize(1600, 700);
        m_main.ShowWindow(SW_SHOWNORMAL);
        testsupport::ProcessEventsUntil([this] { return m_main.MDIGetArea()->width() > 0; });
        m_doc = dynamic_cast<Doc*>(m_template->OpenDocumentFile(path));
        if (m_doc)
            m_frame = dynamic_cast<Frame*>(m_doc->GetFirstView()->GetParentFrame());
        if (m_frame) {
            m_frame->m_nDataKind = 2;
            // As the documents keep them: the units of the options.
            const COptions& o = *m_doc->m_pOptions;
            m_frame->SetDisplayUnits(VelocityUnitFromOption(o.RefVelUnitVel), DepthUnitFromOption(o.RefVelUnitDepth));
        }
    }
    ~ProfileFrameWorldOf()
    {
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    optiontest::TestOptionHost m_host;
    COstrelApp m_app;
    CMainFrame m_main;
    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<Doc, Frame, View>(IDR_DOCUMENT);
    Doc* m_doc = nullptr;
    Frame* m_frame = nullptr;
};

using ProfileFrameWorld = ProfileFrameWorldOf<ProfileTestDoc>;
