#pragma once
// The view of a reprocessing run: the name of the deployment being
// processed, and the number of each ensemble the run's feed announces,
// shown in its frame's Processing bar. At its first update it warns once
// when the run's options came from an early version, and opens them on
// the transformation page. GUI thread only.

#include "core/Ens.h"
#include "platform/ui/View.h"

#include <string>

class CDC;

class CReprocessView : public CView {
public:
    CReprocessView();
    ~CReprocessView() override;

    void OnInitialUpdate() override;
    // "Processing Deployment:  " and the document's deployment text at the
    // top-left corner.
    void OnDraw(CDC* dc);
    // The text OnDraw draws.
    std::string GetProcessingDeploymentText() const;

    // WM_NEW_ENSEMBLE: wParam the feed (the frame's short-term one), or 0
    // for none. Returns 0.
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam);

    // The ensemble last taken from the feed.
    CEns m_ens;

protected:
    void OnPaint() override;
};
