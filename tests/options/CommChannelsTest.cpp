/*
 * Checks the rules that decide whether a set of communication channels can work together, and the
 * texts shown for them. The main test is a table: each row starts from one valid baseline, changes
 * it through its own setup function, and compares the text from FindChannelProblem with the
 * expected message, an empty one meaning no problem. A second test runs serial cases through the
 * options page and records the message boxes it raises. The remaining tests cover how a typed
 * address is turned into its stored form and how channel settings are formatted as summaries.
 */
#include "options/CommChannels.h"
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using optiontest::TestOptionHost;

namespace {

using Channels = COMM_CHANNEL[COMM_RECORD_COUNT];

// COM1, COM3 and COM12 are present.
const std::vector<int> kPorts{0, 1, 3, 12};

// The ADCP input on COM1, everything else off.
void Base(Channels& ch)
{
    // Every record is reset, so nothing set earlier in the array can affect the row under test.
    for (COMM_CHANNEL& c : ch) {
        c = COMM_CHANNEL();
        // Set explicitly, so the baseline does not depend on the constructor's default for the
        // serial switch. The network switch stays as the constructor leaves it.
        c.m_bSerialEnable = FALSE;
    }
    // COM1 is in kPorts, so the baseline passes when nothing is simulated. It also means COM1 is
    // already taken, and another serial channel put on it clashes unless one side is simulated.
    ch[COMM_ADCP].m_bSerialEnable = TRUE;
    ch[COMM_ADCP].m_strPortName = "COM1";
}

// Leaves the network settings alone, so a channel can have both its serial and its network side
// enabled.
void Serial(COMM_CHANNEL& c, const char* port)
{
    c.m_bSerialEnable = TRUE;
    c.m_strPortName = port;
}

// Leaves the serial settings alone: the ADCP channel stays on COM1 as well unless a row switches
// that off. Two calls that omit the address get the same one, so with equal ports they form the
// same endpoint. The port is a UINT so that 65536 reaches the check uncut.
void Network(COMM_CHANNEL& c, int connection, int service, UINT port, const char* address = "10.0.0.1")
{
    c.m_bNetEnable = TRUE;
    c.m_nConnectionType = connection;
    c.m_nServiceType = service;
    c.m_nIpPort = port;
    c.m_strIpAddress = address;
}

// Connection and service types both use 1 and 2, so swapped arguments to Network would compile and
// quietly test another case.
constexpr int TCP = 1;
constexpr int UDP = 2;
constexpr int SERVER = 1;
constexpr int CLIENT = 2;

} // namespace

TEST(CommChannels, ValidateChannelsReportsTheFirstProblem)
{
    const std::string noPort = "Communications options: Serial I/O is enabled, but no port is selected.";
    const std::string twice = "Communications options: The same serial port cannot be used twice.";
    // The lower bound is expected for NMEA and output channels, while the ADCP channel may use
    // port 80. The upper bound holds for ADCP too (70000 gives this text), except when it is
    // simulated from a file.
    const std::string ipRange = "Communications options: IP ports must be from 1024 to 65535.";
    const std::string badAddress = "Communications options: Select a valid IP address.";
    const std::string endpoint = "Communications options: The same IP address and port cannot be used twice.";
    struct Case {
        const char* name;
        std::function<void(Channels&)> setup;
        // As the rows use it: 0 is a real ADCP, 1 generated data and 2 data simulated from a file.
        int simType;
        // Simulates the NMEA inputs only; outputs are checked as usual.
        BOOL fake;
        std::string message; // empty: consistent
    };
    // The first rows fix how port names are judged. Names match by exact text, so "com3" is
    // invalid although COM3 is present. "None" passes only for a simulated input, never for an
    // output. An absent port is still refused for a simulated NMEA input, but accepted for a
    // generated ADCP.
    const Case cases[] = {
        {"ADCP alone", [](Channels&) {}, 0, FALSE, ""},
        {"ADCP port absent", [](Channels& ch) { ch[COMM_ADCP].m_strPortName = "COM2"; }, 0, FALSE,
         "Selected port COM2 is invalid"},
        {"lower-case name", [](Channels& ch) { Serial(ch[COMM_NMEA1], "com3"); }, 0, FALSE,
         "Selected port com3 is invalid"},
        {"absent port of a simulated NMEA input", [](Channels& ch) { Serial(ch[COMM_NMEA1], "COM7"); }, 0, TRUE,
         "Selected port COM7 is invalid"},
        {"ADCP None simulated from a file", [](Channels& ch) { ch[COMM_ADCP].m_strPortName = "None"; }, 2, FALSE, ""},
        {"ADCP absent port while generated", [](Channels& ch) { ch[COMM_ADCP].m_strPortName = "COM2"; }, 1, FALSE, ""},
        {"ADCP None", [](Channels& ch) { ch[COMM_ADCP].m_strPortName = "None"; }, 0, FALSE, noPort},
        {"ADCP on the network keeps an absent port name",
         [](Channels& ch) {
             // COM9 is absent from kPorts, but with serial off the name is not checked.
             ch[COMM_ADCP].m_bSerialEnable = FALSE;
             ch[COMM_ADCP].m_strPortName = "COM9";
             Network(ch[COMM_ADCP], TCP, CLIENT, 5670);
         },
         0, FALSE, ""},
        {"NMEA 2 on None", [](Channels& ch) { Serial(ch[COMM_NMEA2], "None"); }, 0, FALSE, noPort},
        {"NMEA 2 on None simulated", [](Channels& ch) { Serial(ch[COMM_NMEA2], "None"); }, 0, TRUE, ""},
        {"output on None", [](Channels& ch) { Serial(ch[COMM_SPEED_LOG], "None"); }, 0, TRUE, noPort},
        {"NMEA 2 and binary output share a port with NMEA 1 off",
         [](Channels& ch) {
             Serial(ch[COMM_NMEA2], "COM3");
             Serial(ch[COMM_BINARY_OUT], "COM3");
         },
         0, FALSE, twice},
        {"ASCII and speed-log outputs share a port",
         [](Channels& ch) {
             Serial(ch[COMM_ASCII_OUT], "COM12");
             Serial(ch[COMM_SPEED_LOG], "COM12");
         },
         0, FALSE, twice},
        {"NMEA 1 and NMEA 3 share a port",
         [](Channels& ch) {
             Serial(ch[COMM_NMEA1], "COM3");
             Serial(ch[COMM_NMEA3], "COM3");
         },
         0, FALSE, twice},
        {"simulated NMEA inputs open no port",
         [](Channels& ch) {
             // Together with the baseline ADCP, three channels name COM1, yet only the ADCP opens
             // it.
             Serial(ch[COMM_NMEA1], "COM1");
             Serial(ch[COMM_NMEA3], "COM1");
         },
         0, TRUE, ""},
        {"ADCP and an output share a port", [](Channels& ch) { Serial(ch[COMM_BINARY_OUT], "COM1"); }, 0, FALSE, twice},
        {"simulated ADCP opens no port", [](Channels& ch) { Serial(ch[COMM_BINARY_OUT], "COM1"); }, 1, FALSE, ""},
        {"switched-off channels share nothing",
         [](Channels& ch) {
             // The names are set directly because Serial would also switch the channels on.
             ch[COMM_NMEA1].m_strPortName = "COM1";
             ch[COMM_ASCII_OUT].m_strPortName = "COM1";
         },
         0, FALSE, ""},
        {"IP port 1024", [](Channels& ch) { Network(ch[COMM_NMEA1], TCP, CLIENT, 1024); }, 0, FALSE, ""},
        {"IP port 1023", [](Channels& ch) { Network(ch[COMM_NMEA1], TCP, CLIENT, 1023); }, 0, FALSE, ipRange},
        {"IP port 65535", [](Channels& ch) { Network(ch[COMM_ASCII_OUT], UDP, CLIENT, 65535); }, 0, FALSE, ""},
        {"IP port 65536 is not cut to 0", [](Channels& ch) { Network(ch[COMM_ASCII_OUT], UDP, CLIENT, 65536); }, 0,
         FALSE, ipRange},
        {"ADCP IP port below 1024", [](Channels& ch) { Network(ch[COMM_ADCP], TCP, CLIENT, 80); }, 0, FALSE, ""},
        {"ADCP IP port above 65535", [](Channels& ch) { Network(ch[COMM_ADCP], TCP, CLIENT, 70000); }, 0, FALSE,
         ipRange},
        {"ADCP IP port above 65535 simulated from a file",
         [](Channels& ch) { Network(ch[COMM_ADCP], TCP, CLIENT, 70000); }, 2, FALSE, ""},
        {"output address invalid", [](Channels& ch) { Network(ch[COMM_BINARY_OUT], TCP, CLIENT, 5433, "Invalid"); },
         0, FALSE, badAddress},
        {"two TCP servers on one port, an input and an output",
         [](Channels& ch) {
             Network(ch[COMM_NMEA1], TCP, SERVER, 5000);
             Network(ch[COMM_BINARY_OUT], TCP, SERVER, 5000, "0.0.0.0");
         },
         0, FALSE, endpoint},
        {"two output servers on one port",
         [](Channels& ch) {
             Network(ch[COMM_BINARY_OUT], TCP, SERVER, 5433, "10.0.0.1");
             Network(ch[COMM_ASCII_OUT], TCP, SERVER, 5433, "10.0.0.2");
         },
         0, FALSE, endpoint},
        {"UDP inputs screening different hosts on one port",
         [](Channels& ch) {
             Network(ch[COMM_NMEA1], UDP, SERVER, 5678, "10.0.0.1");
             Network(ch[COMM_NMEA2], UDP, SERVER, 5678, "10.0.0.2");
         },
         0, FALSE, endpoint},
        {"TCP and UDP servers on one port",
         [](Channels& ch) {
             // The addresses must differ here: with equal ones the address-and-port comparison,
             // which ignores the protocol, would report a problem.
             Network(ch[COMM_NMEA1], UDP, SERVER, 5678, "10.0.0.1");
             Network(ch[COMM_NMEA2], TCP, SERVER, 5678, "10.0.0.2");
         },
         0, FALSE, ""},
        {"clients of one server bind nothing",
         [](Channels& ch) {
             // The same port with different addresses is fine for clients, though it would clash
             // for two TCP servers.
             Network(ch[COMM_NMEA1], TCP, CLIENT, 5000, "10.0.0.1");
             Network(ch[COMM_NMEA2], TCP, CLIENT, 5000, "10.0.0.2");
         },
         0, FALSE, ""},
        {"two NMEA inputs with one address and port",
         [](Channels& ch) {
             // TCP against UDP makes no difference when address and port are both equal.
             Network(ch[COMM_NMEA1], TCP, CLIENT, 5000);
             Network(ch[COMM_NMEA2], UDP, CLIENT, 5000);
         },
         0, FALSE, endpoint},
        {"an NMEA input and an output with one address and port",
         [](Channels& ch) {
             Network(ch[COMM_NMEA3], UDP, CLIENT, 5433, "10.0.0.9");
             Network(ch[COMM_SPEED_LOG], TCP, CLIENT, 5433, "10.0.0.9");
         },
         0, FALSE, endpoint},
        {"addresses compare as texts",
         [](Channels& ch) {
             // The leading zero makes the texts differ; addresses are not normalised before they
             // are compared.
             Network(ch[COMM_NMEA1], TCP, CLIENT, 5000, "10.0.0.1");
             Network(ch[COMM_NMEA2], TCP, CLIENT, 5000, "010.0.0.1");
         },
         0, FALSE, ""},
        {"one address on different ports",
         [](Channels& ch) {
             Network(ch[COMM_NMEA1], TCP, CLIENT, 5000);
             Network(ch[COMM_NMEA2], TCP, CLIENT, 5001);
         },
         0, FALSE, ""},
        {"a switched-off NMEA input keeps the address and port of a network-enabled one",
         [](Channels& ch) {
             // One enabled side is enough for this comparison between NMEA inputs, unlike serial
             // ports, where switched-off channels are ignored.
             Network(ch[COMM_NMEA1], TCP, CLIENT, 5000);
             Network(ch[COMM_NMEA2], TCP, CLIENT, 5000);
             ch[COMM_NMEA2].m_bNetEnable = FALSE;
         },
         0, FALSE, endpoint},
        {"two outputs with one address and port are not compared",
         [](Channels& ch) {
             Network(ch[COMM_BINARY_OUT], TCP, CLIENT, 5433);
             Network(ch[COMM_ASCII_OUT], UDP, CLIENT, 5433);
         },
         0, FALSE, ""},
        {"ADCP server and NMEA server on one port",
         [](Channels& ch) {
             // Generated data (1) frees the ADCP's serial port but not its network port, so the
             // clash remains.
             Network(ch[COMM_ADCP], UDP, SERVER, 5670);
             Network(ch[COMM_NMEA1], UDP, SERVER, 5670);
         },
         1, FALSE, endpoint},
        {"ADCP simulated from a file listens on no port",
         [](Channels& ch) {
             Network(ch[COMM_ADCP], UDP, SERVER, 5670);
             Network(ch[COMM_NMEA1], UDP, SERVER, 5670);
         },
         2, FALSE, ""},
        {"switched-off endpoints",
         [](Channels& ch) {
             // Unlike a switched-off NMEA input, a switched-off output does not count, even with
             // the same address, port and service.
             Network(ch[COMM_NMEA1], UDP, SERVER, 5670);
             Network(ch[COMM_BINARY_OUT], UDP, SERVER, 5670);
             ch[COMM_BINARY_OUT].m_bNetEnable = FALSE;
         },
         0, FALSE, ""},
        {"first problem wins",
         [](Channels& ch) {
             // NMEA 1 has no port and NMEA 2 has an IP port out of range; only the earlier problem
             // is returned.
             Serial(ch[COMM_NMEA1], "None");
             Network(ch[COMM_NMEA2], TCP, CLIENT, 80);
         },
         0, FALSE, noPort},
    };
    for (const Case& c : cases) {
        Channels ch;
        Base(ch);
        // Must follow Base, which would otherwise wipe out the row's changes.
        c.setup(ch);
        EXPECT_EQ(FindChannelProblem(ch, kPorts, c.simType, c.fake), c.message) << c.name;
    }
}

TEST(CommChannels, PageValidationShowsItsProblemWithAnExclamation)
{
    TestOptionHost host({"COM1", "COM3"});
    testsupport::MessageBoxRecorder boxes(IDOK);
    COptions opts;
    Base(opts.m_CommPP.m_Channel);
    EXPECT_TRUE(opts.m_CommPP.ValidateChannels());
    Serial(opts.m_CommPP.m_Channel[COMM_NMEA1], "COM3");
    Serial(opts.m_CommPP.m_Channel[COMM_NMEA2], "COM3");
    EXPECT_FALSE(opts.m_CommPP.ValidateChannels());
    // With the NMEA inputs simulated, the shared COM3 is no longer a clash, though the channels
    // themselves are unchanged.
    opts.NMEAFakeDataEnable = TRUE;
    EXPECT_TRUE(opts.m_CommPP.ValidateChannels()) << "the page follows the simulation option";
    // Three validations, one box: the two that succeed show nothing. The assertion stops the test
    // before an empty list is indexed.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Communications options: The same serial port cannot be used twice.");
    EXPECT_EQ(boxes.Messages()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST(CommChannels, AddressCheckKeepsDottedAddressesAndResolvesNames)
{
    struct Case {
        const char* address;
        int connection;
        const char* stored;
    };
    // The connection type matters for two entries: the broadcast address and "Local Address" are
    // kept for UDP but become "Invalid" for TCP. Names are stored as the dotted address they
    // resolve to. The .invalid domain is reserved, so that lookup cannot succeed.
    const Case cases[] = {
        {"192.168.1.5", TCP, "192.168.1.5"},
        {"192.168.1.5", UDP, "192.168.1.5"},
        {"255.255.255.255", TCP, "Invalid"},
        {"255.255.255.255", UDP, "255.255.255.255"},
        {"Local Address", TCP, "Invalid"},
        {"Local Address", UDP, "Local Address"},
        {"localhost", TCP, "127.0.0.1"},
        {"no-such-host.invalid", UDP, "Invalid"},
        {"", TCP, "Invalid"},
        {"10.0.0.300", TCP, "Invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckChannelAddress(c.address, c.connection), c.stored) << c.address << " " << c.connection;
    // The address depends on the machine running the test, so only its acceptance can be checked.
    EXPECT_NE(CheckChannelAddress(GetThisComputerAddress(), TCP), "Invalid");
}

TEST(CommChannels, SummaryTexts)
{
    // One channel is reused throughout, so each expectation also depends on fields set further up.
    COMM_CHANNEL c;
    c.m_strPortName = "COM3";
    c.m_nBaudRate = 9600;
    c.m_nParity = 2;
    c.m_nDataBits = 8;
    c.m_nStopBits = 0;
    // The baud rate is padded to six characters, giving two extra spaces before 9600 and none
    // before 115200. Parity 2 prints as E and stop bits 0 as 1.
    EXPECT_EQ(SerialSummaryText(c, COMM_NMEA1, FALSE), "COM3,   9600, E, 8, 1");
    c.m_nParity = 1;
    c.m_nStopBits = 2;
    c.m_nBaudRate = 115200;
    c.m_nDataBits = 7;
    EXPECT_EQ(SerialSummaryText(c, COMM_BINARY_OUT, TRUE), "COM3, 115200, O, 7, 2/1.5") << "outputs are not replayed";
    c.m_nParity = 3;
    // The first 15 characters end at the parity letter, so only parity 3 giving N is checked here.
    EXPECT_EQ(SerialSummaryText(c, COMM_ASCII_OUT, FALSE).substr(0, 15), "COM3, 115200, N");

    struct Replay {
        int record;
        BOOL enabled;
        const char* text;
    };
    // When replaying, an input's text names its data source instead of its port settings, and a
    // disabled input reads "No data read".
    for (const Replay& r : {Replay{COMM_ADCP, TRUE, "ADCP data read from ENR"}, Replay{COMM_NMEA1, TRUE, "NAV data read from N1R"},
                            Replay{COMM_NMEA2, TRUE, "RPH data read from N2R"}, Replay{COMM_NMEA3, TRUE, "NMEA data read from N3R"},
                            Replay{COMM_NMEA2, FALSE, "No data read"}}) {
        c.m_bSerialEnable = r.enabled;
        EXPECT_EQ(SerialSummaryText(c, r.record, TRUE), r.text);
    }

    c.m_strIpAddress = "10.0.0.1";
    c.m_nIpPort = 5678;
    EXPECT_EQ(NetworkSummaryText(c), "10.0.0.1:5678");
    // The port is padded to four characters, so 80 gains two leading spaces.
    c.m_nIpPort = 80;
    EXPECT_EQ(NetworkSummaryText(c), "10.0.0.1:  80");
}
