#pragma once
// The "ADCP Setup" page: how the ADCP is set up when a collection starts
// (from the options of this page, from a command file, or not at all in
// monitor mode) and the time between its ensembles. View/Edit opens the
// command file in the user's text editor.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <functional>
#include <string>
#include <vector>

class CAdcpSetupPage : public CKvPropPg {
public:
    explicit CAdcpSetupPage(CAdcpSetupPP& setup);

    // Starts a program from its argument vector; 0 when it started.
    using Launcher = std::function<int(const std::vector<std::string>& argv)>;
    // Replaces the start of the editor (tests); an empty one restores it.
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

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
    Launcher m_launcher;
};
