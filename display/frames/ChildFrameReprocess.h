#pragma once
// The document window of a reprocessing run: one text view naming the
// deployment and a Processing bar with the settings, start and abort
// buttons (commands of the document) and the run's progress text, which the
// document writes ("Initializing . . .", "Closing . . .", "Done!") and the
// view fills with the number of each ensemble the run's feed announces.
// There is no Graph bar and no splitter. GUI thread only.

#include "display/frames/ChildFrame.h"

#include <string>

class CChildFrameReprocess : public CChildFrame {
public:
    CChildFrameReprocess();
    ~CChildFrameReprocess() override;

    // The progress text of the Processing bar.
    void SetProcessingText(const std::string& text) override;
    std::string GetProcessingText() const;

    BOOL CreateProcessingBar() override;

protected:
    // The template's view as the frame's only pane, first in the list of
    // the short-term feed, which is the one that runs when reprocessing.
    BOOL CreateViews(LPCREATESTRUCT cs, CCreateContext* context) override;
    // The Processing bar alone, not docked: it sits at the top by its style.
    int CreateControlBars() override;
};
