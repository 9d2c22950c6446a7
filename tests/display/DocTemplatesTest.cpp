/*
 * Checks that RegisterDocTemplates gives an application working templates for collecting,
 * reprocessing and playback, and that the playback menu command drives a document from the file
 * dialog to single steps. The tests point XDG_DATA_HOME at a temporary folder, hand over the
 * registration before InitInstance, which calls it, and finish with ExitInstance. One test makes a
 * document from each template and tells its kind by its C++ type. The other sends menu commands
 * while recorders answer the dialogs, then reads the ensemble the document's reader stands on.
 */
#include "display/DocTemplates.h"

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "core/VariableLeader.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/View.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/FileDialogRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The kind of document a template makes, told by making one.
struct MadeDocument {
    bool collect = false;
    bool reprocess = false;
    bool playback = false;
};

// Takes the new document off the template's list while it is still alive; the unique_ptr then
// deletes it on return. A template that makes nothing gives three false flags, so the caller's
// expectation fails without a null pointer being used.
MadeDocument Make(CDocTemplate* docTemplate)
{
    MadeDocument made;
    std::unique_ptr<CDocument> doc(docTemplate->CreateNewDocument());
    if (!doc)
        return made;
    docTemplate->RemoveDocument(doc.get());
    made.reprocess = dynamic_cast<CReprocessDoc*>(doc.get()) != nullptr;
    made.playback = dynamic_cast<CPlaybackDoc*>(doc.get()) != nullptr;
    auto* serial = dynamic_cast<CSerialDoc*>(doc.get());
    // Passing the cast to CSerialDoc is not enough, because that class can also report that it is
    // reprocessing. Collect therefore means a serial document that is neither a CReprocessDoc nor
    // in reprocessing mode.
    made.collect = serial && !made.reprocess && !serial->IsReprocessing();
    return made;
}

TEST(DocTemplatesTest, TheStartRegistersTheDocumentTemplatesBeforeTheMainFrame)
{
    // Declared before the application and so destroyed after it: the data folder outlives
    // everything that may write to it.
    testsupport::TempDir home;
    testsupport::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
    optiontest::TestOptionHost host;
    COstrelApp app;
    // Starts as true so that the check below also fails when the registration callback is never
    // called.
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
    ASSERT_NE(app.m_pPlaybackTemplate, nullptr);
    EXPECT_EQ(app.m_pPlaybackTemplate->GetResourceId(), IDR_DOCUMENT);
    EXPECT_TRUE(Make(app.m_pPlaybackTemplate).playback);
    app.ExitInstance();
}

// Decodes the leader from the reader's current ensemble, so a step is judged by the recorded data.
// The document must have an open reader with a current ensemble.
DWORD CurrentNumber(CPlaybackDoc& doc)
{
    CVariableLeader leader;
    *doc.m_pReader->GetEns() >> leader;
    return leader.GetEnsembleNumber();
}

TEST(DocTemplatesTest, FilePlaybackOpensTheChosenFileAndItsCommandsStepThroughIt)
{
    testsupport::TempDir home;
    testsupport::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
    optiontest::TestOptionHost host;
    testsupport::MessageBoxRecorder boxes;
    testsupport::FileDialogRecorder dialogs;
    testsupport::TempDir data;
    const std::string bytes = testsupport::RecordedEnsembles(3);
    const std::string path = data.Write("Leg001_000000.ENR", bytes);

    COstrelApp app;
    app.SetDocTemplateRegistration(RegisterDocTemplates);
    ASSERT_TRUE(app.InitInstance());
    CFrameWnd* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);

    // Three rounds: a cancel that must open nothing, an answer that opens the file, and a second
    // cancel whose only use is to show which folder the dialog starts in. The reply is set before
    // the command, since the dialog is asked for while SendMessage runs.
    dialogs.Cancel();
    main->SendMessage(WM_COMMAND, ID_FILE_PLAYBACK, 0);
    EXPECT_TRUE(app.m_pPlaybackTemplate->GetDocuments().empty());
    dialogs.Answer(path);
    main->SendMessage(WM_COMMAND, ID_FILE_PLAYBACK, 0);
    dialogs.Cancel();
    main->SendMessage(WM_COMMAND, ID_FILE_PLAYBACK, 0);

    ASSERT_EQ(dialogs.Shown().size(), 3u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked.title, "Select raw or processed ADCP file to open for playback:");
    EXPECT_EQ(asked.filter, "Ostrel Data Files (*.enr;*.enx;*.ens;*zr4;*.sta;*.lta)|*.enr;*.enx;*.ens;*zr4;*.sta;*.lta|"
                            "All Files (*.*)|*.*||");
    // The folder of the file chosen is where the dialog starts next time.
    EXPECT_EQ(dialogs.Shown()[2].request.initialFolder, data.Dir());

    // Still one document: the cancelled third dialog neither opened another nor closed the first.
    ASSERT_EQ(app.m_pPlaybackTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CPlaybackDoc*>(app.m_pPlaybackTemplate->GetFirstDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Leg001_000000.ENR");
    CFrameWnd* frame = doc->GetFirstView()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // Three steps forward end on ensemble 3, the last of the file; one back gives 2 and the rewind
    // gives 1.
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_FORWARD, 0);
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_FORWARD, 0);
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_FORWARD, 0);
    EXPECT_EQ(CurrentNumber(*doc), 3u);
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_BACK, 0);
    EXPECT_EQ(CurrentNumber(*doc), 2u);
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_REWIND, 0);
    EXPECT_EQ(CurrentNumber(*doc), 1u);
    // The flag is read straight after the command with no events processed between, so play and
    // pause must change it before they return.
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_PLAY, 0);
    EXPECT_TRUE(doc->m_bPlaying);
    frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_PAUSE, 0);
    EXPECT_FALSE(doc->m_bPlaying);
    EXPECT_TRUE(boxes.Texts().empty());
    app.ExitInstance();
}

} // namespace
