#pragma once
// The base of the collect, reprocess and playback documents: the document's
// own options, its timer window, the deployment texts, and the display
// services that the views and the display option pages use (reference
// velocity, display units and chart scales of the frame of the first view).
// GUI thread, except where a member says otherwise.

#include "app/TimerWnd.h"
#include "options/Options.h"
#include "platform/ui/Document.h"

#include <memory>
#include <string>

class CEns;
class CFrameWnd;
class IChildFrame;

class COstrelDoc : public CDocument, public IOptionOwner {
public:
    // The options (owned by this document) and the timer window.
    COstrelDoc();
    ~COstrelDoc() override;

    // SetReprocessMode, then the new-document step of the base.
    BOOL OnNewDocument() override;

    // Called by the timer window on every tick; the base kills timer 1.
    virtual void OnTimerTick();
    virtual std::string GetDeploymentText() const { return m_strDeploymentText; }
    virtual void SetDeploymentText(const std::string& text) { m_strDeploymentText = text; }
    virtual std::string GetDeploymentTitle() const { return m_strDeploymentTitle; }
    virtual void SetDeploymentTitle(const std::string& title) { m_strDeploymentTitle = title; }
    // Sets the document's mode flags and hands them to the options; the
    // base has no mode.
    virtual void SetReprocessMode();

    bool IsReprocessing() const override { return m_bReprocess != FALSE; }

    // --- Display services ---
    // The frame of the document's first view, and its display services.
    CFrameWnd* GetFirstViewFrame() const;
    IChildFrame* GetChildFrame() const;
    // A ship-track view among the views of kind 4 or 5 has plotted data.
    bool IsShipTrackShown() const override;
    // Subtracts the reference velocity chosen by RefVelSelect from the
    // earth-coordinate profiles of the ensemble and rewrites its checksum.
    // Any thread that owns the ensemble; the options are only read.
    void ApplyReferenceVelocity(CEns& ens) const;
    // Mean of the good values of each velocity component over the reference
    // layer bins of one profile set (mm/s); -32768 for a component without
    // a good value.
    void GetWaterLayerReference(CEns& ens, BOOL broadBand, LONG& east, LONG& north, LONG& vertical,
                                LONG& error) const;
    // The frame's scales at the default steps of the display units chosen in
    // the options, offsets 0.
    void ResetDisplayScales();
    // Converts the frame's scales from the units the reference page last
    // recorded (the units before its change) to these.
    void ConvertDisplayScales(int velocityUnit, int depthUnit) override;
    void SetDisplayUnits(int velocityUnit, int depthUnit) override;
    void UpdateViews(ViewUpdateHint hint) override { UpdateAllViews(nullptr, hint); }

    HWND GetTimerWnd() const { return m_timerWnd.GetSafeHwnd(); }

    // Before the options, which ask for it.
    BOOL m_bReprocess = FALSE;
    // Every thread of the document reads its options through it.
    const std::unique_ptr<COptions> m_pOptions;
    CTimerWnd m_timerWnd;
    std::string m_strDeploymentText = "No Deployment Selected";
    std::string m_strDeploymentTitle;
    BOOL m_bPlayback = FALSE;
    // Set by the playback document once its file is open.
    int m_bPlaybackFileOpen = 0;
    // Enables Options > View Data Options.
    BOOL m_bOptionsViewEnabled = FALSE;
    // The options came from a deployment option file, not from the user's
    // own files: they are not saved as start-up options.
    BOOL m_bOptionsFromDeployment = FALSE;

protected:
    // Options > View Data Options and Options > Edit Display Options.
    void OnOptionsView();
    void OnOptionsEditDisplay();
};
