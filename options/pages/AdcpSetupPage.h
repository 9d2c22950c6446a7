#pragma once
// The "ADCP Setup" page: how the ADCP is set up when a collection starts
// (from the options of this page, from a command file, or not at all in
// monitor mode) and the time between its ensembles. View/Edit opens the
// command file in the user's text editor, and says so when none opens.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

class CAdcpSetupPage : public CKvPropPg {
public:
    explicit CAdcpSetupPage(CAdcpSetupPP& setup);

    void DisableControls() override;
    BOOL OnSetActive() override;

    // Seconds rounded to hundredths, half away from zero, as typed: 1.235
    // gives 1.24 although its double lies just below.
    static double RoundToHundredths(double seconds);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ApplyEnabling();
    void OnBrowse();
    void OnViewEdit();

    CAdcpSetupPP& m_setup;
    // What the ensemble time edit shows; the option gets it rounded, or 0
    // when the ADCP pings as fast as it can.
    double m_dEnsembleTime = 2.0;
};
