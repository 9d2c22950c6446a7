#include "display/DocTemplates.h"

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "platform/ui/DocTemplate.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The kind of document a template makes, told by making one.
struct MadeDocument {
    bool collect = false;
    bool reprocess = false;
};

MadeDocument Make(CDocTemplate* docTemplate)
{
    MadeDocument made;
    std::unique_ptr<CDocument> doc(docTemplate->CreateNewDocument());
    if (!doc)
        return made;
    docTemplate->RemoveDocument(doc.get());
    made.reprocess = dynamic_cast<CReprocessDoc*>(doc.get()) != nullptr;
    auto* serial = dynamic_cast<CSerialDoc*>(doc.get());
    made.collect = serial && !made.reprocess && !serial->IsReprocessing();
    return made;
}

TEST(DocTemplatesTest, TheStartRegistersTheCollectAndReprocessTemplatesBeforeTheMainFrame)
{
    testsupport::TempDir home;
    testsupport::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
    optiontest::TestOptionHost host;
    COstrelApp app;
    bool mainFrameAtRegistration = true;
    app.SetDocTemplateRegistration([&](COstrelApp& registering) {
        mainFrameAtRegistration = registering.GetMainFrame() != nullptr;
        RegisterDocTemplates(registering);
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(mainFrameAtRegistration);

    ASSERT_NE(app.m_pCollectTemplate, nullptr);
    ASSERT_NE(app.m_pReprocessTemplate, nullptr);
    EXPECT_EQ(app.m_pCollectTemplate->GetResourceId(), IDR_DOCUMENT);
    EXPECT_EQ(app.m_pReprocessTemplate->GetResourceId(), IDR_DOCUMENT);
    const MadeDocument collect = Make(app.m_pCollectTemplate);
    EXPECT_TRUE(collect.collect);
    const MadeDocument reprocess = Make(app.m_pReprocessTemplate);
    EXPECT_TRUE(reprocess.reprocess);
    EXPECT_EQ(app.m_pPlaybackTemplate, nullptr);
    app.ExitInstance();
}

} // namespace
