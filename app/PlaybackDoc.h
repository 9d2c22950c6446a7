#pragma once
// The playback document: one recorded ensemble file, or the file sequence of
// a deployment, read ensemble by ensemble on the GUI thread and stepped on
// the playback bar's buttons or on timer 1 of the document's timer window.
// It writes nothing and starts no thread. The views show the reader's
// current ensemble.

#include "app/OstrelDoc.h"
#include "core/EnsFileIO.h"

#include <memory>
#include <string>

class CPlaybackDoc : public COstrelDoc {
public:
    CPlaybackDoc();
    ~CPlaybackDoc() override;

    // A playback document is only ever opened from a file.
    BOOL OnNewDocument() override;
    // Opens the file (the whole sequence when the name is a deployment's),
    // reads the deployment option file beside it, tells the frame which
    // profile sets the data carry and rewinds. FALSE, after a message naming
    // the path, when the file cannot be opened, holds no ensemble or cannot
    // be rewound.
    BOOL OnOpenDocument(const std::string& path) override;
    // Saves the user's own options as start-up options, frees the reader,
    // closes.
    void OnCloseDocument() override;
    // One playback step.
    void OnTimerTick() override;

    // The title from the reader's current file; the views redraw.
    void ShowCurrentEnsemble();

    // The playback bar's buttons. Back and forward jump a hundred ensembles
    // first while Shift is held.
    void OnRewind();
    void OnStepBack();
    void OnStepForward();
    void OnPlay();
    void OnPause();

    // The played file or file sequence; its current ensemble is what the
    // views show.
    std::unique_ptr<CEnsFileIO> m_pReader;
    BOOL m_bPlaying = FALSE;
    // Ensembles shown since the last Play.
    int m_nStepsPlayed = 0;

    // How many ensembles a step with Shift held jumps.
    static constexpr int SHIFT_JUMP_ENSEMBLES = 100;

protected:
    // Shift is down as of the command being handled.
    virtual bool IsShiftHeld() const;

private:
    // The next whole ensemble; a damaged one on the way is passed over.
    // ENS_IO_READY or what ended the search.
    int ReadNextGoodEnsemble();
    // The step period of the frame's speed control.
    int GetPlaybackDelay() const;
    void StopPlaying();
    // The title of the reader's current file.
    void SetTitleFromFile();
};
