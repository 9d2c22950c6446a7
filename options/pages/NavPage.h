#pragma once
// The "NAV" page: from which NMEA input the ship's position (GGA) and its
// speed and course (VTG) are taken, each with an optional backup input.
// The port boxes store a new choice at once; the sheet's validation checks
// the ports against the communication settings.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

class CNavPage : public CKvPropPg {
public:
    explicit CNavPage(CNavPP& nav);

    BOOL OnSetActive() override;
    void DisableControls() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // A source: "Enable" with its port box, "Enable Backup" with the
    // backup's port box, and the options they show.
    struct Group {
        int enableId;
        int portId;
        int backupId;
        int backupPortId;
        BOOL CNavPP::*enable;
        int CNavPP::*port;
        BOOL CNavPP::*backup;
        int CNavPP::*backupPort;
    };
    static const Group kGroups[2];

    void FillPorts();
    void ApplyRule(const Group& group);
    void OnPortBox(CComboBox& box, int CNavPP::*port);

    CNavPP& m_nav;
    // The port boxes of the groups in order, each followed by its backup's.
    CComboBox m_ports[4];
};
