#pragma once
// The "User Exits" page: whether the data viewer is started on one of the
// run's recording files when a run starts, which file, and how often it
// refreshes.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <string>

class CUserExitPage : public CKvPropPg {
public:
    // `viewerName` is the viewer's program name that Browse proposes.
    CUserExitPage(CUserExitPP& userExit, std::string viewerName);

    void DisableControls() override;
    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableByLaunch();
    void OnBrowse();

    CUserExitPP& m_userExit;
    std::string m_strViewerName;
};
