// The reprocess view's text, drawn on a recording device context.

#include "display/views/ReprocessView.h"

#include "app/OstrelDoc.h"
#include "tests/display/views/ViewTestSupport.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws the reprocess view twice on a recording device context, before and after the document is
// given a deployment text, and checks that each draw yields exactly one line of text, placed at
// (0, 0).
struct StackDoc : COstrelDoc {
    // With this flag set, MFC deletes a document once its last view is gone, which must not happen
    // to an object on the stack.
    StackDoc() { m_bAutoDelete = FALSE; }
};

TEST(ReprocessViewTest, DrawsTheDeploymentBeingProcessedAtTheTopLeftCorner)
{
    optiontest::TestOptionHost host;
    StackDoc doc;
    viewtest::TestViewFrame frame;
    auto* view = frame.AddView<CReprocessView>(&doc, 600, 200);
    ASSERT_NE(view, nullptr);

    struct Case {
        const char* deployment; // null: the document's default
        const char* shown;
    };
    // The null case must come first: both cases share one document, and a text once set stays.
    const Case cases[] = {
        {nullptr, "Processing Deployment:  No Deployment Selected"},
        {"/data/Survey #003", "Processing Deployment:  /data/Survey #003"},
    };
    for (const Case& c : cases) {
        if (c.deployment)
            doc.SetDeploymentText(c.deployment);
        // A new recorder for each case, so the first draw's text isn't counted in the second.
        testsupport::RecordingDC dc;
        view->OnDraw(&dc);
        EXPECT_EQ(dc.Texts(), std::vector<std::string>{c.shown});
        const std::vector<testsupport::DrawCall> texts = dc.Calls(testsupport::DrawKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rect.left, 0);
        EXPECT_EQ(texts[0].rect.top, 0);
    }
}

} // namespace
