#pragma once
// The "Sim Inputs" page, for testing in collect mode: simulated ADCP data
// (made up for an ADCP pinging in air, or read from a recorded ensemble
// file) and simulated NMEA data read from a recorded file.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

class CFakeDataPage : public CKvPropPg {
public:
    explicit CFakeDataPage(CFakeDataPP& fake);

    void DisableControls() override;
    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableAdcpFileControls();
    void EnableNmeaFileControls();
    // The NMEA choice is stored at once.
    void OnNmeaSource(BOOL simulated);
    void OnBrowseAdcpFile();
    void OnBrowseNmeaFile();

    CFakeDataPP& m_fake;
    CButton m_adcpBrowse;
    CButton m_nmeaBrowse;
};
