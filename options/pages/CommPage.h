#pragma once
// The "Communications" page: the serial port and network endpoint of each of
// the seven channels (ADCP input, NMEA inputs 1 to 3, binary, ASCII and
// speed-log outputs), shown one channel at a time, with the summaries of all
// of them. The records change only through the two Set buttons and the
// output configuration controls; the page has no data exchange.

#include "options/CommPP2.h"
#include "options/pages/KvPropPg.h"

#include <string>

class CCommPage : public CKvPropPg {
public:
    explicit CCommPage(CCommPP2& comm);

    // An editable page follows the simulation options: a simulated ADCP
    // input cannot be chosen, simulated inputs say so in the summaries.
    BOOL OnSetActive() override;
    void DisableControls() override;

    // The selected channel code (CCommPP2::m_nSelectedChannel) of a channel
    // button, and back; 0 for none.
    static int SelectionOfButton(int buttonId);
    static int ButtonOfSelection(int selection);
    // The record of a selection code; -1 for none.
    static int RecordOfSelection(int selection);

protected:
    BOOL OnInitDialog() override;

private:
    bool IsInputSelected() const;
    COMM_CHANNEL* SelectedRecord();
    bool Editable() const { return !ReadOnly; }
    // While reprocessing in the modal sheet the NMEA inputs' serial enable
    // stays editable (which raw files are replayed).
    bool SerialEnableEditable() const;

    void FillLists();
    void SelectChannel(int selection);
    void ShowChannel();
    void ShowSerialPart();
    void ShowNetworkPart();
    void ShowConfigPart();
    void ShowAddress();
    void UpdateEnabling();
    void WriteSummaries();

    void OnSerialSet();
    void OnNetworkSet();
    void OnDataSwitch(int id);
    void OnDataBox();
    void OnRefVelBox();
    void OnLayerBox();
    void OnBinEdit(int id);

    CCommPP2& m_comm;
    // Set while the controls are filled from a record: their notifications
    // are not the user's changes.
    bool m_bLoading = false;
    std::string m_strThisComputer;

    CComboBox m_portBox;
    CComboBox m_baudBox;
    CComboBox m_parityBox;
    CComboBox m_dataBitsBox;
    CComboBox m_stopBitsBox;
    CComboBox m_dataBox;
    CComboBox m_refVelBox;
    CComboBox m_layerBox;
};
