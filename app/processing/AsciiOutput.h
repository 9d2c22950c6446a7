#pragma once
// The ASCII ensemble output: one stage of a run sends every ensemble it
// produces as a block of text lines (STX, records 0 to 8, ETX) to a serial
// port and/or a network peer. The stage opens the devices when it starts
// and hands each ensemble it writes to FormatAsciiEnsemble.

#include "core/Ens.h"
#include "core/IODevice.h"
#include "core/IOSocket.h"
#include "core/Serial.h"
#include "platform/Event.h"
#include "platform/Types.h"

#include <string>

class COptions;

// Which stage carries the output (AsciiEnsembleOutputDataType).
enum AsciiOutputStage : int {
    ASCII_STAGE_ADCP = 0,  // raw ensembles (ENR)
    ASCII_STAGE_XFORM = 1, // transformed ensembles (ENX)
    ASCII_STAGE_STAVG = 2, // short-term averages (STA)
    ASCII_STAGE_LTAVG = 3, // long-term averages (LTA)
};

// The reference subtracted from the velocities (AsciiEnsembleOutputRefVelType).
enum AsciiReferenceType : int {
    ASCII_REF_NONE = 0,
    ASCII_REF_BOTTOM_TRACK = 1,
    ASCII_REF_LAYER_MEAN = 2,
    ASCII_REF_NAV_VTG = 3,
    ASCII_REF_NAV_GGA = 4,
};

constexpr char ASCII_STX = 0x02;
constexpr char ASCII_ETX = 0x03;
inline constexpr const char* ASCII_BAD_ENSEMBLE_LINE = "<BAD ENSEMBLE DATA>\r\n";

// How the stage opens its devices.
constexpr DWORD ASCII_SERIAL_IN_QUEUE = 128;
constexpr DWORD ASCII_SERIAL_OUT_QUEUE = 32768;
constexpr int ASCII_NET_TIMEOUT_MS = 1000;

// What FormatAsciiEnsemble takes; the stage holds one for the whole run.
struct AsciiOutputRequest {
    // Null-terminated: the serial device first, then the network device (the
    // inner device of the stage's CIOEthernet, whose own Write sends
    // nothing). Devices that are not open are skipped.
    CIODevice* const* m_ppDevices = nullptr;
    CEns* m_pEns = nullptr;
    // 1-based, inclusive. Clamped to the ensemble's bins and written back,
    // so that later ensembles start from the clamped values.
    int m_nFirstBin = 1;
    int m_nLastBin = 1;
    int m_nFirstMeanBin = 1;
    int m_nLastMeanBin = 1;
    int m_nRefType = ASCII_REF_NONE;
    // Record switches: leader (6), bottom track (7), navigation (8),
    // velocity (1), intensity (3), correlation (2), percent good (4),
    // status (5).
    BYTE m_bLeader = 0;
    BYTE m_bBottomTrack = 0;
    BYTE m_bNavigation = 0;
    BYTE m_bVelocity = 0;
    BYTE m_bIntensity = 0;
    BYTE m_bCorrelation = 0;
    BYTE m_bPercentGood = 0;
    BYTE m_bStatus = 0;
};

// Builds the block of the request's ensemble and writes it, in one write
// per device, to every device of the list that is open. Write errors stay
// in the devices for the stage to log.
void FormatAsciiEnsemble(AsciiOutputRequest& request);

// The block FormatAsciiEnsemble writes (with the clamping of the bins);
// false, with the text empty, when nothing is to be sent.
bool BuildAsciiEnsembleBlock(AsciiOutputRequest& request, std::string& block);

// --- Settings the stages take from the options ---

// Bins, reference type and record switches.
void LoadAsciiOutputSettings(AsciiOutputRequest& request, const COptions& options);
// The serial output is enabled on a port that is present.
bool IsAsciiSerialOutputWanted(const COptions& options);
// The stage of that code carries the output: it is the chosen stage and the
// serial or the network output is enabled.
bool IsAsciiOutputStage(const COptions& options, int stage);
SerialPortSettings AsciiSerialSettings(const COptions& options);
// The network output's endpoint with the stage's stop event and the
// document's threads-ended event.
CIOSocketSettings AsciiNetSettings(const COptions& options, CEvent* stopEvent, CEvent* threadsEndedEvent);
