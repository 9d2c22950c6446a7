#pragma once
// The "Recording" page: deployment name and number, the maximum size of a
// recording file, the date in file names, and the primary and backup
// recording folders.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <string>

class CRecordingPage : public CKvPropPg {
public:
    explicit CRecordingPage(CRecSetup& rec);

    // The sheet closes with OK: the recording folders are checked.
    bool ValidatePage() override { return m_rec.ValidatePage(); }
    void DisableControls() override;
    BOOL OnSetActive() override;

    // What an empty name or primary folder becomes when the page opens.
    static constexpr const char* DEFAULT_DEPLOYMENT_NAME = "DeployName";
    static constexpr const char* DEFAULT_RECORDING_FOLDER = "/tmp/";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // An empty name or primary folder is shown replaced; an editable page
    // also stores the replacement, a read-only one only shows it.
    void ShowReplacements();
    void EnableBackupControls();
    void Browse(std::string& folder, int editId, const char* title);

    CRecSetup& m_rec;
};
