// The application's instrument-tool commands, offscreen: File > AutoRotation
// (the connect dialog on the start-up options, then the measurement) against
// the fake instrument on fake serial ports, and View > Ethernet Terminal.

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "input/ToolIds.h"
#include "input/tools/DlgAutoRotation.h"
#include "input/tools/DlgConnect.h"
#include "input/tools/EthernetTerminalWnd.h"
#include "options/Options.h"
#include "options/SerialPortList.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialInstrument.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

using testing::ElementsAre;
using testsupport::FakeClock;
using testsupport::FakeSerialInstrument;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Members are built from top to bottom: the folder first, then the two environment variables whose
// paths point into it, and the application last, so InitInstance already finds both variables set.
// Destruction runs the other way round, which keeps the folder on disk until the application
// object is gone.
struct ToolRig {
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.Path().c_str()};
    ScopedEnv registry{"OSTREL_REGISTRY_FILE", dir.File("Registry.ini").c_str()};
    COstrelApp app;

    // EXPECT_TRUE rather than ASSERT_TRUE, because the fatal form returns a value-less result and
    // cannot be used in a constructor.
    ToolRig() { EXPECT_TRUE(app.InitInstance()); }
    ~ToolRig() { app.ExitInstance(); }

    // Whether the menu item would be enabled, and the command run.
    bool IsEnabled(UINT id)
    {
        // Records the verdict instead of changing a real menu item. The flag starts as false, so a
        // command for which OnEnable is never called counts as disabled.
        struct EnableUI : CCmdUI {
            bool enabled = false;
            void OnEnable(BOOL on) override { enabled = on != FALSE; }
        } ui;
        ui.m_nID = id;
        ui.DoUpdate(app.GetMainFrame(), TRUE);
        return ui.enabled;
    }
    // SendMessage comes back only after the command has finished, modal dialogs included.
    // Callbacks for those dialogs must therefore be queued before this call.
    void Run(UINT id) { app.GetMainFrame()->SendMessage(WM_COMMAND, id, 0); }
};

// The modal dialog open now, as the program's object.
template <class T>
T* OpenDialog()
{
    // The cast gives null when the open dialog is of another class, so callers assert on the
    // pointer before using it.
    return dynamic_cast<T*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

} // namespace

TEST(ToolCommandsTest, AutoRotationConnectsOnTheStartupSettingsStoresThemAndMeasuresOnThem)
{
    FakeClock clock;
    ToolRig rig;
    // The old lister is kept so that the end of the test can put it back; the setting outlives the
    // rig.
    const SerialPortLister previousPorts = SetSerialPortLister([] {
        return std::vector<std::string>{"COM2", "COM4", "COM5"};
    });
    FakeSerialInstrument instrument("COM4");
    instrument.SetCbCode(0x511); // 19200 baud, no parity, one stop bit
    rig.app.SetToolSerialBackend(instrument.Factory());
    {
        std::filesystem::create_directories(rig.app.GetUserDataFolder());
        COptions startup;
        // Loading before the changes keeps the remaining start-up settings as they were when the
        // file is written back.
        startup.LoadStartupConfig();
        startup.AdcpComPortName = "COM4";
        startup.AdcpComBaudRate = 19200;
        // COM2 is given to the mouse, which is why the dialog is expected to offer COM4 and COM5
        // but not COM2.
        startup.W98SerialMousePort = "COM2";
        startup.SaveStartupConfig();
    }
    ASSERT_TRUE(rig.IsEnabled(ID_FILE_AUTOROTATION));

    bool measured = false;
    testsupport::RunInNextModalLoop([&] {
        CDlgConnect* connect = OpenDialog<CDlgConnect>();
        ASSERT_NE(connect, nullptr);
        EXPECT_EQ(connect->GetWindowText(), "Ostrel AutoRotation Serial Setup");
        EXPECT_EQ(connect->m_nMode, 2);
        EXPECT_THAT(testsupport::Entries(*connect, IDC_CONNECT_PORT), ElementsAre("COM4", "COM5"));
        EXPECT_EQ(connect->GetDlgItemText(IDC_CONNECT_PORT), "COM4");
        EXPECT_EQ(connect->GetDlgItemText(IDC_CONNECT_BAUD), "19200");
        testsupport::Click(*connect, IDC_CONNECT_CONNECT);
        ASSERT_TRUE(connect->m_bConnected);

        // Queued before OK is clicked, since OK ends this dialog and lets the command go on to the
        // measurement dialog.
        testsupport::RunInNextModalLoop([&] {
            CDlgAutoRotation* measurement = OpenDialog<CDlgAutoRotation>();
            ASSERT_NE(measurement, nullptr);
            EXPECT_EQ(measurement->GetWindowText(), "AutoRotation");
            // The settings reached the start-up file before the measurement.
            COptions saved;
            saved.LoadStartupConfig();
            EXPECT_EQ(saved.AdcpComPortName, "COM4");
            EXPECT_EQ(saved.AdcpComBaudRate, 19200u);

            // Drops what the connect dialog sent, so that index 0 below is the first command of
            // the measurement itself.
            instrument.ClearLog();
            testsupport::Click(*measurement, IDC_AR_START);
            // The instrument hears only at its own settings: the measurement
            // used those of the options.
            const std::vector<std::string> commands = instrument.Commands();
            ASSERT_GE(commands.size(), 9u);
            EXPECT_EQ(commands[0], "CR1\n");
            EXPECT_EQ(commands[8], "CS\n");
            EXPECT_EQ(measurement->GetDlgItemText(IDC_AR_STATUS), "Failed - There has been no data for 12 sec");
            measured = true;
        });
        testsupport::Click(*connect, IDOK);
    });
    rig.Run(ID_FILE_AUTOROTATION);
    // Catches a measurement dialog that never opened or a callback that stopped early at an
    // assertion.
    EXPECT_TRUE(measured);
    SetSerialPortLister(previousPorts);
}

TEST(ToolCommandsTest, AutoRotationCancelledInTheConnectDialogMeasuresNothing)
{
    FakeClock clock;
    ToolRig rig;
    FakeSerialInstrument instrument("COM1");
    rig.app.SetToolSerialBackend(instrument.Factory());
    int modals = 0;
    testsupport::RunInNextModalLoop([&] {
        ++modals;
        // Counts a second modal loop, which would mean that a measurement dialog followed the
        // cancelled one.
        testsupport::RunInNextModalLoop([&] { ++modals; }, std::chrono::milliseconds(200));
    });
    rig.Run(ID_FILE_AUTOROTATION);
    // Runs events for 300 ms, longer than the 200 ms given to the inner callback, so a late dialog
    // would still be counted.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(modals, 1);
    EXPECT_TRUE(instrument.Commands().empty());
}

TEST(ToolCommandsTest, EthernetTerminalOpensTheTerminal)
{
    ToolRig rig;
    ASSERT_TRUE(rig.IsEnabled(ID_VIEW_ETHERNET_TERMINAL));
    bool shown = false;
    testsupport::RunInNextModalLoop([&] {
        CEthernetTerminalWnd* terminal = OpenDialog<CEthernetTerminalWnd>();
        ASSERT_NE(terminal, nullptr);
        EXPECT_EQ(terminal->GetWindowText(), "TCP/IP Command and Control");
        EXPECT_EQ(terminal->GetDlgItemText(IDC_ET_PORT), "4000");
        // Set last, so it also proves that the checks above were reached.
        shown = true;
    });
    rig.Run(ID_VIEW_ETHERNET_TERMINAL);
    EXPECT_TRUE(shown);
}
