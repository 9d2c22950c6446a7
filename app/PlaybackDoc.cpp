#include "app/PlaybackDoc.h"

#include "app/ChildFrameInterface.h"
#include "app/Resource.h"
#include "core/Constants.h"
#include "core/DataKind.h"
#include "core/DeployFileName.h"
#include "core/WindowMessages.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Input.h"

#include <algorithm>
#include <cstdint>

namespace {

// Read-only and binary; no maximum size.
constexpr FileOpenMode kPlaybackOpenMode{FOM_READ | FOM_BINARY, 0, 0};

BOOL FailOpen(const char* text, const std::string& path)
{
    AfxMessageBox(std::string(text) + " '" + path + "'");
    return FALSE;
}

} // namespace

CPlaybackDoc::CPlaybackDoc()
{
    MapCommand(IDC_PLAYBACK_REWIND, [this] { OnRewind(); });
    MapCommand(IDC_PLAYBACK_BACK, [this] { OnStepBack(); });
    MapCommand(IDC_PLAYBACK_FORWARD, [this] { OnStepForward(); });
    MapCommand(IDC_PLAYBACK_PLAY, [this] { OnPlay(); });
    MapCommand(IDC_PLAYBACK_PAUSE, [this] { OnPause(); });
    for (UINT id : {ID_CONTROL_STOP, ID_CONTROL_GO, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WINDOW_ARRANGE})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

CPlaybackDoc::~CPlaybackDoc() = default;

BOOL CPlaybackDoc::OnNewDocument()
{
    return FALSE;
}

BOOL CPlaybackDoc::OnOpenDocument(const std::string& path)
{
    if (!COstrelDoc::OnOpenDocument(path))
        return FALSE;
    // A folder would fail every read, a pipe would block the open and a
    // device never ends: only a regular file is a recording.
    if (!CKvFile::FileExists(path))
        return FailOpen("Can't open file", path);
    m_bPlayback = TRUE;
    m_bReprocess = FALSE;
    m_bOptionsViewEnabled = FALSE;
    m_bOptionsFromDeployment = FALSE;
    m_pReader = std::make_unique<CEnsFileIO>();
    // A played file is a finished recording: a frame it cannot complete is
    // no ensemble still being written, and the hunt goes on behind it.
    m_pReader->SetRecordingFinished(true);
    m_pOptions->LoadDefaultIni();
    m_pOptions->LoadStartupConfig();

    DeployFileNameParts parts;
    parts.fullPath = path;
    if (CDeployFileName::ParseFullPath(parts)) {
        // The whole deployment plays, from this file on.
        CDeployFileName name(parts);
        if (!m_pReader->OpenSequence(name, kPlaybackOpenMode, true))
            return FailOpen("Can't open file", path);
        UINT optionExtension = 0;
        if (name.GetNamingType() == DEPLOY_NAME_COLLECT)
            optionExtension = IDS_EXT_KSO;
        else if (name.GetNamingType() == DEPLOY_NAME_REPROCESS)
            optionExtension = IDS_EXT_KSP;
        if (optionExtension != 0) {
            name.SetExtension(LoadStringText(optionExtension));
            const std::string optionFile = name.BuildFullPath();
            if (CKvFile::FileExists(optionFile)) {
                m_pOptions->SetFileName(optionFile);
                m_pOptions->ReadAll(true);
                m_bOptionsViewEnabled = TRUE;
                m_bOptionsFromDeployment = TRUE;
            }
        }
    } else if (!m_pReader->Open(path, kPlaybackOpenMode)) {
        return FailOpen("Can't open file", path);
    }

    m_pReader->Enable();
    if (ReadNextGoodEnsemble() != ENS_IO_READY)
        return FailOpen("Unrecognized format in file", path);

    CEns& first = *m_pReader->GetEns();
    const int kinds = DataKindCode(first);
    if (kinds != DATA_KIND_NONE) {
        if (CFrameWnd* frame = GetFirstViewFrame())
            frame->SendMessage(WM_DATA_KINDS, static_cast<WPARAM>(kinds), DataKindNotBeamFlag(first));
    }

    if (!m_pReader->SeekTo(0))
        return FailOpen("Can't rewind the file", path);
    m_bPlaybackFileOpen = 1;
    return TRUE;
}

void CPlaybackDoc::OnCloseDocument()
{
    StopPlaying();
    // A deployment's options are its record, not the user's settings.
    if (!m_bOptionsFromDeployment)
        m_pOptions->SaveStartupConfig();
    m_bPlaybackFileOpen = 0;
    m_pReader.reset();
    COstrelDoc::OnCloseDocument();
}

bool CPlaybackDoc::IsShiftHeld() const
{
    return GetKeyState(VK_SHIFT) < 0;
}

int CPlaybackDoc::ReadNextGoodEnsemble()
{
    // A checksum error leaves the reader past the damaged bytes: reading on
    // finds the next whole ensemble, and each try moves forward.
    int code = ENS_IO_CHECKSUM_ERROR;
    while (code == ENS_IO_CHECKSUM_ERROR)
        code = m_pReader->GetNextEnsemble();
    return code;
}

int CPlaybackDoc::GetPlaybackDelay() const
{
    const IChildFrame* frame = GetChildFrame();
    return frame ? frame->GetPlaybackDelay() : PLAYBACK_DELAYS_MS[PLAYBACK_SPEED_START];
}

void CPlaybackDoc::StopPlaying()
{
    if (!m_bPlaying)
        return;
    m_timerWnd.KillDocTimer();
    m_bPlaying = FALSE;
}

void CPlaybackDoc::SetTitleFromFile()
{
    const std::string path = m_pReader->GetName();
    const auto slash = path.rfind('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
}

void CPlaybackDoc::ShowCurrentEnsemble()
{
    if (!m_pReader)
        return;
    SetTitleFromFile();
    UpdateAllViews(nullptr, HINT_REDRAW);
}

void CPlaybackDoc::OnRewind()
{
    StopPlaying();
    if (!m_pReader || !m_pReader->IsOpen())
        return;
    // From the start of each file, stepping back finds an ensemble only in
    // the file before it: go there until the first file of the sequence.
    m_pReader->SeekTo(0);
    while (m_pReader->GetPrevEnsemble() == ENS_IO_READY)
        m_pReader->SeekTo(0);
    ReadNextGoodEnsemble();
    SetTitleFromFile();
    UpdateAllViews(nullptr, HINT_PLAYBACK_REPOSITIONED);
}

void CPlaybackDoc::OnStepBack()
{
    StopPlaying();
    if (!m_pReader || !m_pReader->IsOpen())
        return;
    if (IsShiftHeld()) {
        const std::int64_t jump = std::int64_t{SHIFT_JUMP_ENSEMBLES} * m_pReader->GetRecordSize();
        m_pReader->SeekTo(std::max<std::int64_t>(m_pReader->Tell() - jump, 0));
    }
    if (m_pReader->GetPrevEnsemble() == ENS_IO_READY)
        ShowCurrentEnsemble();
}

void CPlaybackDoc::OnStepForward()
{
    StopPlaying();
    if (!m_pReader || !m_pReader->IsOpen())
        return;
    if (IsShiftHeld()) {
        const std::int64_t jump = std::int64_t{SHIFT_JUMP_ENSEMBLES} * m_pReader->GetRecordSize();
        const std::int64_t end = std::max<std::int64_t>(m_pReader->GetFileSize(), 0);
        m_pReader->SeekTo(std::min(m_pReader->Tell() + jump, end));
    }
    if (ReadNextGoodEnsemble() == ENS_IO_READY)
        ShowCurrentEnsemble();
}

void CPlaybackDoc::OnPlay()
{
    if (m_bPlaying || !m_pReader)
        return;
    m_timerWnd.SetDocTimer(static_cast<UINT>(GetPlaybackDelay()));
    m_bPlaying = TRUE;
    m_nStepsPlayed = 0;
}

void CPlaybackDoc::OnPause()
{
    StopPlaying();
}

void CPlaybackDoc::OnTimerTick()
{
    m_timerWnd.KillDocTimer();
    if (!m_bPlaying || !m_pReader)
        return;
    if (ReadNextGoodEnsemble() != ENS_IO_READY) {
        m_bPlaying = FALSE;
        // Silent when this Play showed something before the end.
        if (m_nStepsPlayed == 0)
            AfxMessageBox("You're at end of the file!");
        return;
    }
    ShowCurrentEnsemble();
    ++m_nStepsPlayed;
    // The period is read again, so that a new speed counts from this step.
    if (m_bPlaying)
        m_timerWnd.SetDocTimer(static_cast<UINT>(GetPlaybackDelay()));
}
