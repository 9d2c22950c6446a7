/*
 * Moves communication settings between the records in m_comm and one set of controls that every
 * channel shares. The stored selection code decides which record is shown: SelectChannel sets it,
 * ShowChannel fills the serial, network and output parts from that record, and UpdateEnabling then
 * derives the enabled state from the check boxes. Serial and network entries stay in the controls
 * until their Set handler copies them to the record, while output settings are copied at each
 * change. After a Set the summaries are rewritten and the part concerned is read back from the
 * record, so the page shows what was really stored.
 */
#include "options/pages/CommPage.h"

#include "options/CommChannels.h"
#include "options/pages/PageIds.h"
#include "core/IOSocket.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// Ties together three numberings of a channel that don't run in step. The speed log is the last
// button but has code 7, the ASCII output before it has code 8, and code 5 is unused, so
// converting between them needs this table and not arithmetic.
struct Channel {
    int button;
    int selection;
    int record;
};

// In the order of the channel buttons and of the summaries.
constexpr Channel kChannels[] = {
    {IDC_COMM_ADCP, 1, COMM_ADCP},           {IDC_COMM_NMEA1, 2, COMM_NMEA1},
    {IDC_COMM_NMEA2, 3, COMM_NMEA2},         {IDC_COMM_NMEA3, 4, COMM_NMEA3},
    {IDC_COMM_BINARY_OUT, 6, COMM_BINARY_OUT}, {IDC_COMM_ASCII_OUT, 8, COMM_ASCII_OUT},
    {IDC_COMM_SPEED_LOG, 7, COMM_SPEED_LOG},
};

// These codes must agree with the selection column of kChannels. IsInputSelected and
// SerialEnableEditable also rely on the inputs being consecutive, 1 for the ADCP and 2 to 4 for
// the NMEA channels.
constexpr int kSelectAdcp = 1;
constexpr int kSelectNmea1 = 2;
constexpr int kSelectNmea3 = 4;
constexpr int kSelectBinary = 6;
constexpr int kSelectSpeedLog = 7;
constexpr int kSelectAscii = 8;

// A position in the baud box is used directly as an index into this table, so the box must be
// filled in the same order and without gaps.
constexpr const auto& kBaudRates = SERIAL_BAUD_RATES;
constexpr UINT kDefaultBaud = 9600;

// A list entry with the value stored for it. The position in the table is the position in the
// combo box, so reordering entries changes the display but not the stored codes.
struct Coded {
    const char* text;
    int code;
};
constexpr Coded kParities[] = {{"No Parity", 0}, {"Even", 2}, {"Odd", 1}, {"Mark", 3}, {"Space", 4}};
// Five and six data bits are not offered by the serial layer: stored as 8.
constexpr Coded kDataBits[] = {{"8", 8}, {"7", 7}, {"6", 8}, {"5", 8}};
// Stop bits are stored as 0 or 2, not as the number shown; the position of the second entry is 1,
// its code 2.
constexpr Coded kStopBits[] = {{"1", 0}, {"2/1.5", 2}};
constexpr const char* kDataTypes[] = {"ENR - Single ping beam", "ENX - Single ping Earth", "STA - Short-term avg Earth",
                                      "LTA - Long-term avg Earth"};
constexpr const char* kRefVelTypes[] = {"None", "Bottom Track", "Water Layer (Mean)", "VTG (Avg)", "GGA (Made Good)"};
constexpr const char* kLayers[] = {"Water Current Profile Layer", "Bottom Track Water Mass Reference Layer"};
// Positions of the STA and LTA entries in kDataTypes. The speed log stores its source as a name,
// and these convert between name and box position, so they must move with the entries.
constexpr int kDataTypeSta = 2;
constexpr int kDataTypeLta = 3;

// UpdateEnabling switches these as one group, including the group's own enable box and Set button.
constexpr int kSerialControls[] = {IDC_COMM_PORT,      IDC_COMM_BAUD,          IDC_COMM_PARITY,    IDC_COMM_DATA_BITS,
                                   IDC_COMM_STOP_BITS, IDC_COMM_SERIAL_ENABLE, IDC_COMM_SERIAL_SET};
constexpr int kNetworkControls[] = {IDC_COMM_NET_ENABLE, IDC_COMM_IP_PORT,        IDC_COMM_TCP,
                                    IDC_COMM_UDP,        IDC_COMM_SERVER,         IDC_COMM_CLIENT,
                                    IDC_COMM_SCREEN_BY_HOST, IDC_COMM_BROADCAST, IDC_COMM_NET_SET};
constexpr int kConfigControls[] = {IDC_COMM_DATA,           IDC_COMM_REF_VEL,      IDC_COMM_START_BIN,
                                   IDC_COMM_END_BIN,        IDC_COMM_MEAN_START_BIN, IDC_COMM_MEAN_END_BIN,
                                   IDC_COMM_LAYER,          IDC_COMM_LAYER_START_BIN, IDC_COMM_LAYER_END_BIN};
constexpr int kAsciiOnly[] = {IDC_COMM_REF_LABEL,      IDC_COMM_REF_VEL,      IDC_COMM_BINS_LABEL,
                              IDC_COMM_START_BIN,      IDC_COMM_END_BIN,      IDC_COMM_MEAN_LABEL,
                              IDC_COMM_MEAN_START_BIN, IDC_COMM_MEAN_END_BIN};

// Returns a reference, so the same mapping serves for showing a switch and for storing it. The
// eight button ids from IDC_COMM_LEADER to IDC_COMM_STATUS must be consecutive and in this order;
// an offset outside 0 to 6 falls to the status switch.
bool& DataSwitch(COMM_CHANNEL& c, int id)
{
    switch (id - IDC_COMM_LEADER) {
    case 0:
        return c.m_bLeader;
    case 1:
        return c.m_bBottomTrack;
    case 2:
        return c.m_bNavigation;
    case 3:
        return c.m_bVelocity;
    case 4:
        return c.m_bIntensity;
    case 5:
        return c.m_bCorrelation;
    case 6:
        return c.m_bPercentGood;
    default:
        return c.m_bStatus;
    }
}

// Finds the box position for a stored code. Parity code 1 gives position 2, "Odd". A code not in
// the table gives 0, so the box shows its first entry instead of being blank.
template <std::size_t N>
int IndexOfCode(const Coded (&table)[N], int code)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].code == code)
            return static_cast<int>(i);
    return 0;
}

// The way back from a box position to the stored code: parity position 1 gives code 2. A box
// without a selection reports -1, which yields the caller's fallback.
template <std::size_t N>
int CodeAt(const Coded (&table)[N], int index, int none)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index].code : none;
}

// Turns a stored number into a box position, with -1 clearing the selection. For the four data
// types 3 stays 3, while 4 becomes -1.
int InRange(int value, int count)
{
    return value >= 0 && value < count ? value : -1;
}

} // namespace

CCommPage::CCommPage(CCommPP2& comm) : CKvPropPg(IDD_COMM_PP, comm), m_comm(comm)
{
    // The range form needs the channel button ids to be consecutive from the ADCP to the speed
    // log.
    MapNotifyRange(IDC_COMM_ADCP, IDC_COMM_SPEED_LOG, BN_CLICKED,
                   [this](int id) { SelectChannel(SelectionOfButton(id)); });
    MapNotify(IDC_COMM_SERIAL_SET, BN_CLICKED, [this] { OnSerialSet(); });
    MapNotify(IDC_COMM_NET_SET, BN_CLICKED, [this] { OnNetworkSet(); });
    MapNotify(IDC_COMM_SERIAL_ENABLE, BN_CLICKED, [this] { UpdateEnabling(); });
    MapNotify(IDC_COMM_NET_ENABLE, BN_CLICKED, [this] { UpdateEnabling(); });
    // These choices decide both which address applies and which controls are usable. ShowAddress
    // rewrites the address from the record, so an address typed but not yet set is replaced when
    // one of them is clicked.
    for (int id : {IDC_COMM_TCP, IDC_COMM_UDP, IDC_COMM_SERVER, IDC_COMM_CLIENT, IDC_COMM_SCREEN_BY_HOST,
                   IDC_COMM_BROADCAST})
        MapNotify(id, BN_CLICKED, [this] {
            ShowAddress();
            UpdateEnabling();
        });
    MapNotifyRange(IDC_COMM_LEADER, IDC_COMM_STATUS, BN_CLICKED, [this](int id) { OnDataSwitch(id); });
    MapNotify(IDC_COMM_DATA, CBN_SELCHANGE, [this] { OnDataBox(); });
    MapNotify(IDC_COMM_REF_VEL, CBN_SELCHANGE, [this] { OnRefVelBox(); });
    MapNotify(IDC_COMM_LAYER, CBN_SELCHANGE, [this] { OnLayerBox(); });
    // Each edit passes its own id, because one handler serves all six bin fields.
    for (int id : {IDC_COMM_START_BIN, IDC_COMM_END_BIN, IDC_COMM_MEAN_START_BIN, IDC_COMM_MEAN_END_BIN,
                   IDC_COMM_LAYER_START_BIN, IDC_COMM_LAYER_END_BIN})
        MapNotify(id, EN_CHANGE, [this, id] { OnBinEdit(id); });
}

int CCommPage::SelectionOfButton(int buttonId)
{
    for (const Channel& c : kChannels)
        if (c.button == buttonId)
            return c.selection;
    return 0;
}

int CCommPage::ButtonOfSelection(int selection)
{
    for (const Channel& c : kChannels)
        if (c.selection == selection)
            return c.button;
    return 0;
}

int CCommPage::RecordOfSelection(int selection)
{
    for (const Channel& c : kChannels)
        if (c.selection == selection)
            return c.record;
    return -1;
}

// True for codes 1 to 4. Inputs differ from outputs in two ways here: they use either serial or
// network, and with UDP they offer screening by host where outputs offer broadcast.
bool CCommPage::IsInputSelected() const
{
    return m_comm.m_nSelectedChannel >= kSelectAdcp && m_comm.m_nSelectedChannel <= kSelectNmea3;
}

// Null when no channel is selected (code 0) or the code is unknown; callers test for it before
// touching the record. The pointer refers into m_comm, so writes through it change the settings
// directly.
COMM_CHANNEL* CCommPage::SelectedRecord()
{
    const int record = RecordOfSelection(m_comm.m_nSelectedChannel);
    return record < 0 ? nullptr : &m_comm.m_Channel[record];
}

// The one exception to a read-only page. It needs reprocessing and editing together and an NMEA
// input, codes 2 to 4; the ADCP input and the outputs stay locked.
bool CCommPage::SerialEnableEditable() const
{
    return ReadOnly && m_comm.m_bReprocess && m_comm.m_bEditing && m_comm.m_nSelectedChannel >= kSelectNmea1 &&
           m_comm.m_nSelectedChannel <= kSelectNmea3;
}

// The order matters: the boxes must be attached before FillLists adds to them, and this computer's
// address must be known before ShowChannel can display it for a TCP server. The final
// SelectChannel runs UpdateEnabling again, which keeps a read-only page disabled because Editable
// is false.
BOOL CCommPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    AttachControl(m_portBox, IDC_COMM_PORT);
    AttachControl(m_baudBox, IDC_COMM_BAUD);
    AttachControl(m_parityBox, IDC_COMM_PARITY);
    AttachControl(m_dataBitsBox, IDC_COMM_DATA_BITS);
    AttachControl(m_stopBitsBox, IDC_COMM_STOP_BITS);
    AttachControl(m_dataBox, IDC_COMM_DATA);
    AttachControl(m_refVelBox, IDC_COMM_REF_VEL);
    AttachControl(m_layerBox, IDC_COMM_LAYER);
    m_strThisComputer = GetThisComputerAddress();
    FillLists();
    WriteSummaries();
    ShowChannel();
    if (ReadOnly)
        DisableControls();
    SelectChannel(kSelectAdcp);
    return TRUE;
}

void CCommPage::FillLists()
{
    // An editable page lists the ports present now, so that a position in
    // the box is a position in the available port list. The recorded ports
    // of a read-only page need not exist here: its box shows the stored
    // name of the channel shown.
    if (Editable())
        m_comm.EnumerateSerialPorts();
    const std::size_t count = m_comm.GetAvailablePorts().size();
    m_portBox.ResetContent();
    if (Editable())
        for (std::size_t i = 0; i < count; ++i)
            m_portBox.AddString(m_comm.GetPortName(static_cast<int>(i)));
    m_baudBox.ResetContent();
    for (UINT rate : kBaudRates)
        m_baudBox.AddString(std::to_string(rate));
    // The tuples hold the tables as plain pointers, which gives all three the same type for the
    // loop but loses the array length, so the size travels along.
    for (const auto& [box, table, size] : {std::tuple{&m_parityBox, kParities, std::size(kParities)},
                                     std::tuple{&m_dataBitsBox, kDataBits, std::size(kDataBits)},
                                     std::tuple{&m_stopBitsBox, kStopBits, std::size(kStopBits)}}) {
        box->ResetContent();
        for (std::size_t i = 0; i < size; ++i)
            box->AddString(table[i].text);
    }
    m_dataBox.ResetContent();
    for (const char* text : kDataTypes)
        m_dataBox.AddString(text);
    m_refVelBox.ResetContent();
    for (const char* text : kRefVelTypes)
        m_refVelBox.AddString(text);
    m_layerBox.ResetContent();
    for (const char* text : kLayers)
        m_layerBox.AddString(text);
}

// The code is stored first, since everything ShowChannel calls looks it up. The controls are
// refilled from the new record, so serial or network entries of the previous channel that were not
// set are dropped.
void CCommPage::SelectChannel(int selection)
{
    m_comm.m_nSelectedChannel = selection;
    CheckRadioButton(IDC_COMM_ADCP, IDC_COMM_SPEED_LOG, ButtonOfSelection(selection));
    ShowChannel();
}

// Writing text into an edit raises EN_CHANGE at once, so without m_bLoading OnBinEdit would treat
// the fill as typing. UpdateEnabling comes last because it reads the check boxes that the three
// parts have just set.
void CCommPage::ShowChannel()
{
    m_bLoading = true;
    ShowSerialPart();
    ShowNetworkPart();
    ShowConfigPart();
    m_bLoading = false;
    UpdateEnabling();
}

void CCommPage::ShowSerialPart()
{
    const COMM_CHANNEL* c = SelectedRecord();
    if (!c)
        return;
    // The position comes from the stored name, since the list of present ports can differ from one
    // session to the next.
    if (Editable()) {
        m_portBox.SetCurSel(m_comm.PortIndexFromName(c->m_strPortName));
    } else {
        m_portBox.ResetContent();
        m_portBox.SetCurSel(m_portBox.AddString(c->m_strPortName));
    }
    // A stored rate that is not in the table is shown as 9600. The record keeps its own value
    // until the serial Set stores the box.
    const auto* rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), c->m_nBaudRate);
    if (rate == std::end(kBaudRates))
        rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), kDefaultBaud);
    m_baudBox.SetCurSel(static_cast<int>(rate - std::begin(kBaudRates)));
    m_parityBox.SetCurSel(IndexOfCode(kParities, c->m_nParity));
    // Only 7 and 8 are told apart. Choosing "6" at position 2 stores 8, and the box then comes
    // back as "8" at position 0.
    m_dataBitsBox.SetCurSel(c->m_nDataBits == 7 ? 1 : 0);
    m_stopBitsBox.SetCurSel(IndexOfCode(kStopBits, c->m_nStopBits));
    SetCheck(IDC_COMM_SERIAL_ENABLE, c->m_bSerialEnable ? BST_CHECKED : BST_UNCHECKED);
}

void CCommPage::ShowNetworkPart()
{
    const COMM_CHANNEL* c = SelectedRecord();
    if (!c)
        return;
    SetCheck(IDC_COMM_NET_ENABLE, c->m_bNetEnable ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_COMM_IP_PORT, std::to_string(c->m_nIpPort));
    // In the record, connection type 2 is UDP and service type 2 is client. Any other value, such
    // as 0, is shown as TCP and as server, so each pair has one button checked.
    CheckRadioButton(IDC_COMM_TCP, IDC_COMM_UDP, c->m_nConnectionType == 2 ? IDC_COMM_UDP : IDC_COMM_TCP);
    CheckRadioButton(IDC_COMM_SERVER, IDC_COMM_CLIENT, c->m_nServiceType == 2 ? IDC_COMM_CLIENT : IDC_COMM_SERVER);
    SetCheck(IDC_COMM_SCREEN_BY_HOST, c->m_bScreenByHost ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_COMM_BROADCAST, c->m_bBroadcast ? BST_CHECKED : BST_UNCHECKED);
    ShowAddress();
}

// The data box is shared: the ASCII output stores its position as a number, the speed log a name.
// Values are filled before the controls are shown or hidden; for the other channels, or with none
// selected, both flags are false and the whole group is hidden.
void CCommPage::ShowConfigPart()
{
    const int selection = m_comm.m_nSelectedChannel;
    const bool ascii = selection == kSelectAscii;
    const bool speedLog = selection == kSelectSpeedLog;
    COMM_CHANNEL* c = SelectedRecord();
    if (c && ascii) {
        SetDlgItemText(IDC_COMM_CONFIG, "Set Ensemble Output Configuration Here:");
        m_dataBox.SetCurSel(InRange(c->m_nDataType, static_cast<int>(std::size(kDataTypes))));
        m_refVelBox.SetCurSel(InRange(c->m_nRefVelType, static_cast<int>(std::size(kRefVelTypes))));
        SetEditInt(IDC_COMM_START_BIN, c->m_nStartBin);
        SetEditInt(IDC_COMM_END_BIN, c->m_nEndBin);
        SetEditInt(IDC_COMM_MEAN_START_BIN, c->m_nMeanStartBin);
        SetEditInt(IDC_COMM_MEAN_END_BIN, c->m_nMeanEndBin);
        for (int id = IDC_COMM_LEADER; id <= IDC_COMM_STATUS; ++id)
            SetCheck(id, DataSwitch(*c, id) ? BST_CHECKED : BST_UNCHECKED);
    } else if (c && speedLog) {
        SetDlgItemText(IDC_COMM_CONFIG, "Set Speelog Output Configuration Here:");
        // Only STA and LTA have a place in the box for the speed log. Another stored source, such
        // as the "NONE" written by OnDataBox, leaves the box without a selection.
        m_dataBox.SetCurSel(c->m_strDataSource == "STA"   ? kDataTypeSta
                            : c->m_strDataSource == "LTA" ? kDataTypeLta
                                                          : -1);
        m_layerBox.SetCurSel(c->m_strWaterLayerSource == "WP" ? 0 : c->m_strWaterLayerSource == "BT" ? 1 : -1);
        SetEditInt(IDC_COMM_LAYER_START_BIN, c->m_nWLStartBin);
        SetEditInt(IDC_COMM_LAYER_END_BIN, c->m_nWLEndBin);
    }
    ShowStatic(IDC_COMM_CONFIG, ascii || speedLog);
    ShowStatic(IDC_COMM_DATA_LABEL, ascii || speedLog);
    ShowDlgItem(IDC_COMM_DATA, ascii || speedLog);
    for (int id : kAsciiOnly)
        ShowDlgItem(id, ascii);
    for (int id = IDC_COMM_LEADER; id <= IDC_COMM_STATUS; ++id)
        ShowButton(id, ascii);
    ShowStatic(IDC_COMM_LAYER_LABEL, speedLog);
    ShowDlgItem(IDC_COMM_LAYER, speedLog);
    // The bin range belongs to the water profile layer alone; OnLayerBox applies the same rule
    // when the user changes the layer, so the two must stay in step.
    const bool layerBins = speedLog && c && c->m_strWaterLayerSource == "WP";
    for (int id : {IDC_COMM_LAYER_BINS_LABEL, IDC_COMM_LAYER_START_BIN, IDC_COMM_LAYER_END_BIN})
        ShowDlgItem(id, layerBins);
}

// Shows the address that applies to the current radio and check state, not to the stored one. A
// TCP server shows this computer, a UDP output with broadcast the broadcast address, and the rest
// the stored address, with the local host constant written as 0.0.0.0. The record is left alone;
// OnNetworkSet reads the text back from the edit.
void CCommPage::ShowAddress()
{
    COMM_CHANNEL* c = SelectedRecord();
    if (!c)
        return;
    const bool udp = IsChecked(IDC_COMM_UDP);
    std::string text = c->m_strIpAddress == LOCAL_ADDRESS_HOST ? "0.0.0.0" : c->m_strIpAddress;
    if (!udp && IsChecked(IDC_COMM_SERVER))
        text = m_strThisComputer;
    else if (udp && !IsInputSelected() && IsChecked(IDC_COMM_BROADCAST))
        text = BROADCAST_HOST;
    SetDlgItemText(IDC_COMM_IP_ADDRESS, text);
}

// Works from the check boxes, not the record, so the page reacts before Set is pressed. It must
// run after anything that changes those boxes or the selected channel.
void CCommPage::UpdateEnabling()
{
    const bool editable = Editable() && m_comm.m_nSelectedChannel != 0;
    const bool input = IsInputSelected();
    const bool serialOn = IsChecked(IDC_COMM_SERIAL_ENABLE);
    const bool netOn = IsChecked(IDC_COMM_NET_ENABLE);
    // An input reads either its serial port or the network.
    const bool serialGroup = editable && !(input && netOn && !serialOn);
    // For an input with only serial checked, the network group is disabled, including its enable
    // box; the user clears the serial box first to reach it. With both or neither checked, both
    // groups are open. Outputs may use both together.
    const bool netGroup = editable && !(input && serialOn && !netOn);
    for (int id : kSerialControls)
        EnableDlgItem(id, serialGroup);
    // Must follow the loop above, which has just disabled these two on a read-only page.
    if (SerialEnableEditable()) {
        EnableButton(IDC_COMM_SERIAL_ENABLE, true);
        EnableButton(IDC_COMM_SERIAL_SET, true);
    }

    const bool udp = IsChecked(IDC_COMM_UDP);
    ShowButton(IDC_COMM_SERVER, !udp);
    ShowButton(IDC_COMM_CLIENT, !udp);
    ShowButton(IDC_COMM_SCREEN_BY_HOST, udp && input);
    ShowButton(IDC_COMM_BROADCAST, udp && !input);
    for (int id : kNetworkControls)
        EnableDlgItem(id, netGroup);
    // The address can be edited only where it names another host: a TCP client, a UDP input that
    // screens by host, or a UDP output that does not broadcast.
    const bool addressUsed = udp ? (input ? IsChecked(IDC_COMM_SCREEN_BY_HOST) : !IsChecked(IDC_COMM_BROADCAST))
                                 : IsChecked(IDC_COMM_CLIENT);
    EnableEdit(IDC_COMM_IP_ADDRESS, netGroup && addressUsed);

    for (int id : kConfigControls)
        EnableDlgItem(id, editable);
    for (int id = IDC_COMM_LEADER; id <= IDC_COMM_STATUS; ++id)
        EnableButton(id, editable);
}

// Leaves out the channel buttons, so a read-only page can still be browsed from channel to
// channel.
void CCommPage::DisableControls()
{
    for (int id : kSerialControls)
        EnableDlgItem(id, FALSE);
    for (int id : kNetworkControls)
        EnableDlgItem(id, FALSE);
    EnableEdit(IDC_COMM_IP_ADDRESS, false);
    for (int id : kConfigControls)
        EnableDlgItem(id, FALSE);
    for (int id = IDC_COMM_LEADER; id <= IDC_COMM_STATUS; ++id)
        EnableButton(id, false);
}

// Row k of the summaries is entry k of kChannels, and the ids within each column go up by two: the
// binary output, k = 4, is at the base plus 8. Each id carries both the text and the check mark.
void CCommPage::WriteSummaries()
{
    const int simType = m_comm.m_pAdcpSimCollectionType ? *m_comm.m_pAdcpSimCollectionType : 0;
    const bool nmeaSimulated = m_comm.m_pNMEAFakeDataEnable && *m_comm.m_pNMEAFakeDataEnable;
    for (std::size_t k = 0; k < std::size(kChannels); ++k) {
        const int record = kChannels[k].record;
        const COMM_CHANNEL& c = m_comm.m_Channel[record];
        const int serialId = IDC_COMM_SUMMARY_SERIAL + 2 * static_cast<int>(k);
        const int networkId = IDC_COMM_SUMMARY_NETWORK + 2 * static_cast<int>(k);
        // Simulation replaces the text only on an editable page; a read-only one shows the
        // recorded settings. The ADCP counts as simulated for type 2 only, so type 1 still shows
        // its port.
        const bool simulated = Editable() && ((record == COMM_ADCP && simType == 2) ||
                                              (record >= COMM_NMEA1 && record <= COMM_NMEA3 && nmeaSimulated));
        SetDlgItemText(serialId, simulated ? "Simulated" : SerialSummaryText(c, record, m_comm.m_bReprocess));
        SetDlgItemText(networkId, simulated ? "Simulated" : NetworkSummaryText(c));
        SetCheck(serialId, c.m_bSerialEnable ? BST_CHECKED : BST_UNCHECKED);
        SetCheck(networkId, c.m_bNetEnable ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL CCommPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    if (ReadOnly)
        return TRUE;
    // Either pointer may be null, which counts as no simulation.
    const int simType = m_comm.m_pAdcpSimCollectionType ? *m_comm.m_pAdcpSimCollectionType : 0;
    const bool nmeaSimulated = m_comm.m_pNMEAFakeDataEnable && *m_comm.m_pNMEAFakeDataEnable;
    WriteSummaries();
    if (simType == 2) {
        EnableButton(IDC_COMM_ADCP, false);
        SetCheck(IDC_COMM_ADCP, BST_UNCHECKED);
        // The ADCP channel has just become unavailable, so the page moves to the first input still
        // in use, or to the binary output when the NMEA inputs are simulated too.
        if (m_comm.m_nSelectedChannel == kSelectAdcp)
            SelectChannel(nmeaSimulated ? kSelectBinary : kSelectNmea1);
    } else {
        EnableButton(IDC_COMM_ADCP, true);
        if (m_comm.m_nSelectedChannel == 0)
            SelectChannel(kSelectAdcp);
    }
    // Only the simulated branch can arrive here with no selection, as the other has already chosen
    // the ADCP.
    if (m_comm.m_nSelectedChannel == 0)
        SelectChannel(simType != 0 ? kSelectBinary : kSelectAdcp);
    return TRUE;
}

// Stores the serial part of the selected channel. It accepts two cases: an editable page, which
// stores everything, and the reprocessing exception of SerialEnableEditable, which stores the
// enable alone.
void CCommPage::OnSerialSet()
{
    COMM_CHANNEL* c = SelectedRecord();
    const bool reprocessing = SerialEnableEditable();
    if (!c || (!Editable() && !reprocessing))
        return;
    const bool checked = IsChecked(IDC_COMM_SERIAL_ENABLE);
    c->m_bSerialEnable = checked ? TRUE : FALSE;
    // An input has one source, so enabling serial switches its network off. Clearing the serial
    // box does not switch the network on.
    if (IsInputSelected() && checked)
        c->m_bNetEnable = FALSE;
    // The ADCP input's serial enable is stored as on even if the box is clear; ShowSerialPart
    // below then shows it checked again.
    if (m_comm.m_nSelectedChannel == kSelectAdcp)
        c->m_bSerialEnable = TRUE;
    // While reprocessing only the choice of replayed files is open: the
    // recorded port settings stay as they are.
    if (!reprocessing) {
        c->m_strPortName = m_comm.GetPortName(m_portBox.GetCurSel());
        const int baud = m_baudBox.GetCurSel();
        // Box positions are turned back into stored values, each with a fallback when nothing is
        // selected: 9600 baud, no parity, 8 data bits and 1 stop bit.
        c->m_nBaudRate = baud >= 0 ? kBaudRates[baud] : kDefaultBaud;
        c->m_nParity = CodeAt(kParities, m_parityBox.GetCurSel(), 0);
        c->m_nDataBits = static_cast<UINT>(CodeAt(kDataBits, m_dataBitsBox.GetCurSel(), 8));
        c->m_nStopBits = CodeAt(kStopBits, m_stopBitsBox.GetCurSel(), 0);
    }
    WriteSummaries();
    // The network part keeps what the user has entered there, except the
    // enable that this Set may have cleared.
    ShowSerialPart();
    if (IsInputSelected())
        SetCheck(IDC_COMM_NET_ENABLE, c->m_bNetEnable ? BST_CHECKED : BST_UNCHECKED);
    UpdateEnabling();
}

// Stores the network part of the selected channel. The port is checked before the first write to
// the record, so a refused entry such as 70000 leaves all settings as they were and puts the focus
// back on the field.
void CCommPage::OnNetworkSet()
{
    COMM_CHANNEL* c = SelectedRecord();
    if (!c || !Editable())
        return;
    // A port number that does not fit is refused, not cut to 16 bits.
    BOOL translated = FALSE;
    const UINT port = GetDlgItemInt(IDC_COMM_IP_PORT, &translated, FALSE);
    if (!translated || port > 65535) {
        AfxMessageBox(LoadStringText(IDS_COMM_IP_PORT_RANGE), MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_COMM_IP_PORT);
        return;
    }
    const bool input = IsInputSelected();
    const bool checked = IsChecked(IDC_COMM_NET_ENABLE);
    c->m_bNetEnable = checked ? TRUE : FALSE;
    if (input && checked)
        c->m_bSerialEnable = FALSE;
    c->m_nIpPort = port;
    const std::string address = GetDlgItemText(IDC_COMM_IP_ADDRESS);
    // Cleared first so that only a UDP output can end up with broadcast set; changing to TCP drops
    // it.
    c->m_bBroadcast = false;
    if (IsChecked(IDC_COMM_UDP)) {
        c->m_strIpAddress = CheckChannelAddress(address, 2);
        c->m_nConnectionType = 2;
        // With UDP the server and client buttons are hidden, so the service type follows the
        // direction: 1 for an input, 2 for an output.
        if (input) {
            c->m_nServiceType = 1;
            c->m_bScreenByHost = IsChecked(IDC_COMM_SCREEN_BY_HOST);
        } else {
            c->m_nServiceType = 2;
            c->m_bBroadcast = IsChecked(IDC_COMM_BROADCAST);
        }
    } else {
        c->m_strIpAddress = CheckChannelAddress(address, 1);
        c->m_nConnectionType = 1;
        if (IsChecked(IDC_COMM_SERVER))
            c->m_nServiceType = 1;
        else if (IsChecked(IDC_COMM_CLIENT))
            c->m_nServiceType = 2;
    }
    WriteSummaries();
    // Reads back the stored address, which CheckChannelAddress may have returned in another form
    // than typed. The serial part is not refilled, so unset entries there survive; only its enable
    // box is updated, since this Set may have cleared it.
    ShowNetworkPart();
    if (IsInputSelected())
        SetCheck(IDC_COMM_SERIAL_ENABLE, c->m_bSerialEnable ? BST_CHECKED : BST_UNCHECKED);
    UpdateEnabling();
}

void CCommPage::OnDataSwitch(int id)
{
    COMM_CHANNEL* c = SelectedRecord();
    if (m_bLoading || !Editable() || !c || m_comm.m_nSelectedChannel != kSelectAscii)
        return;
    DataSwitch(*c, id) = IsChecked(id);
}

// One box, two storage forms: position 3 is stored as 3 for the ASCII output but as "LTA" for the
// speed log. For the speed log, positions other than STA and LTA are stored as "NONE".
void CCommPage::OnDataBox()
{
    COMM_CHANNEL* c = SelectedRecord();
    if (m_bLoading || !Editable() || !c)
        return;
    const int selected = m_dataBox.GetCurSel();
    if (m_comm.m_nSelectedChannel == kSelectAscii)
        c->m_nDataType = selected;
    else if (m_comm.m_nSelectedChannel == kSelectSpeedLog)
        c->m_strDataSource = selected == kDataTypeSta ? "STA" : selected == kDataTypeLta ? "LTA" : "NONE";
}

void CCommPage::OnRefVelBox()
{
    COMM_CHANNEL* c = SelectedRecord();
    if (m_bLoading || !Editable() || !c || m_comm.m_nSelectedChannel != kSelectAscii)
        return;
    c->m_nRefVelType = m_refVelBox.GetCurSel();
}

// With no selection the stored layer stays, and the bin fields are shown or hidden by that stored
// value.
void CCommPage::OnLayerBox()
{
    COMM_CHANNEL* c = SelectedRecord();
    if (m_bLoading || !Editable() || !c || m_comm.m_nSelectedChannel != kSelectSpeedLog)
        return;
    const int selected = m_layerBox.GetCurSel();
    if (selected == 0)
        c->m_strWaterLayerSource = "WP";
    else if (selected == 1)
        c->m_strWaterLayerSource = "BT";
    const bool layerBins = c->m_strWaterLayerSource == "WP";
    for (int id : {IDC_COMM_LAYER_BINS_LABEL, IDC_COMM_LAYER_START_BIN, IDC_COMM_LAYER_END_BIN})
        ShowDlgItem(id, layerBins);
}

void CCommPage::OnBinEdit(int id)
{
    COMM_CHANNEL* c = SelectedRecord();
    if (m_bLoading || !Editable() || !c)
        return;
    BOOL translated = FALSE;
    // Read as signed, so a minus sign is accepted. An empty field does not translate and is
    // treated like any other unfinished entry.
    const int value = static_cast<int>(GetDlgItemInt(id, &translated, TRUE));
    // A half-typed number leaves the record as it was.
    if (!translated)
        return;
    const bool ascii = m_comm.m_nSelectedChannel == kSelectAscii;
    const bool speedLog = m_comm.m_nSelectedChannel == kSelectSpeedLog;
    // Each field is stored only for the output type it belongs to, whichever channel is selected
    // when the notification arrives.
    switch (id) {
    case IDC_COMM_START_BIN:
        if (ascii)
            c->m_nStartBin = value;
        break;
    case IDC_COMM_END_BIN:
        if (ascii)
            c->m_nEndBin = value;
        break;
    case IDC_COMM_MEAN_START_BIN:
        if (ascii)
            c->m_nMeanStartBin = value;
        break;
    case IDC_COMM_MEAN_END_BIN:
        if (ascii)
            c->m_nMeanEndBin = value;
        break;
    case IDC_COMM_LAYER_START_BIN:
        if (speedLog)
            c->m_nWLStartBin = value;
        break;
    case IDC_COMM_LAYER_END_BIN:
        if (speedLog)
            c->m_nWLEndBin = value;
        break;
    default:
        break;
    }
}
