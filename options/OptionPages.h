#pragma once
// The values of the option pages. Each page object holds the options its
// page edits, under the options' own names; COptions embeds one of each
// (two of the transformation page) and binds the option table to them. The
// constructors give the values a page has before any option is loaded.

#include "options/OptionCodes.h"
#include "options/OptionPageData.h"
#include "platform/Types.h"

#include <string>
#include <string_view>

class COptions;

// "ADCP Setup": how the ADCP is set up when a collection starts.
class CAdcpSetupPP : public COptionPageData {
public:
    std::string AdcpConfigFilename = "AdcpCmd.txt";
    BOOL ADCPSoftBreak = FALSE;
    BOOL SetProfileParameters = FALSE;
    int NumberOfBins = 0;
    double BinSize = 0.0;
    double BlankDistance = 0.0;
    double TransducerDepth = 0.0;
    int ADCPSetupMethod = -1; // 0 options, 1 command file, 2 monitor mode
    BOOL BtmTrkEnable = FALSE;
    double MaxRange = 0.0;
    int Salinity = 35;
    BOOL SetHdgSensorType = FALSE;
    int HdgSensorType = -1;
    BOOL SetTiltSensorType = FALSE;
    int TiltSensorType = -1;
    int BandwidthType = 1;
    int ADCPTimeBetweenEnsemblesSel = 1;
    double ADCPTimeBetweenEnsembles = 2.0; // seconds
};

// "Sim Inputs": simulated ADCP and NMEA data.
class CFakeDataPP : public COptionPageData {
public:
    int AdcpSimCollectionType = ADCP_SIM_NONE;
    std::string AdcpFakeDataFilename;
    double FakeDataTimeBetweenEnsembles = 0.0;
    BOOL NMEAFakeDataEnable = FALSE;
    std::string NMEAFakeDataFilename;
};

// "Recording": deployment name and number, file size, recording folders.
class CRecSetup : public COptionPageData {
public:
    BOOL EnableDualRecordDir = FALSE;
    std::string FileRecordPath;
    std::string FileRecordBackupPath;
    std::string DeploymentName;
    int DeploymentNumber = 0;
    double MaximumFileSize = 25.0; // megabytes
    BOOL UseDateInFilenames = FALSE;
    // Recording off for this run; never saved or loaded.
    BOOL RecordingDisabled = FALSE;

    // The folder with a trailing '/' (added to the member when missing).
    std::string GetFileRecordPath();
    std::string GetFileRecordBackupPath();
    void SetFileRecordPath(const std::string& path);
    void SetDeploymentName(const std::string& name) { DeploymentName = name; }

    // The check when the sheet is closed with OK or a run starts: a
    // deployment name that makes safe file names, an existing primary
    // folder and, when recording into both, an existing backup folder that
    // is not the primary one. The folders get their trailing '/'; the first
    // problem is shown in a message box.
    bool ValidatePage();
    // A name ending in three digits and '_' gets a second '_', so that it
    // cannot be mistaken for the number part of a recording file name.
    void FixDeploymentName();
    // False for a name holding '/', '\\', ".." or a control character: the
    // name becomes part of every recording file's path.
    static bool IsSafeDeploymentName(std::string_view name);
    // True when the name comes back whole from the names of the files a
    // collection and its reprocessing make of it, with and without the date
    // stamp: reprocessing reads the collection's stamp from those names.
    static bool IsReadableDeploymentName(const std::string& name);
};

// "Data Screening": thresholds of the bottom track, the water-mass
// reference layer and the two profile sets.
class CScreenPP : public COptionPageData {
public:
    BOOL BTAmpScreenEnable = FALSE;
    BOOL BTCorScreenEnable = FALSE;
    BOOL BTErrScreenEnable = FALSE;
    BOOL BTVertScreenEnable = FALSE;
    BOOL BTFishScreenEnable = FALSE;
    BOOL BTPctGoodScreenEnable = FALSE;
    int BTAmplitudeThreshold = 0;
    int BTCorrelationThreshold = 0;
    int BTErrorVelThreshold = 0;
    int BTVerticalVelThreshold = 0;
    int BTFishThreshold = 0;
    BYTE BTPctGoodThreshold = 0;

    BOOL WTAmpScreenEnable = FALSE;
    BOOL WTCorScreenEnable = FALSE;
    BOOL WTErrScreenEnable = FALSE;
    BOOL WTVertScreenEnable = FALSE;
    BOOL WTFishScreenEnable = FALSE;
    BOOL WTPctGoodScreenEnable = FALSE;
    int WTAmplitudeThreshold = 0;
    int WTCorrelationThreshold = 0;
    int WTErrorVelThreshold = 0;
    int WTVerticalVelThreshold = 0;
    int WTFishThreshold = 0;
    BYTE WTPctGoodThreshold = 0;

    BOOL PRAmpScreenEnable = FALSE;
    BOOL PRCorScreenEnable = FALSE;
    BOOL PRErrScreenEnable = FALSE;
    BOOL PRVertScreenEnable = FALSE;
    BOOL PRFishScreenEnable = FALSE;
    BOOL PRPctGoodScreenEnable = FALSE;
    BOOL PRMarkBadBelowBottom = FALSE;
    int PRAmplitudeThreshold = 0;
    int PRCorrelationThreshold = 0;
    int PRErrorVelThreshold = 0;
    int PRVerticalVelThreshold = 0;
    int PRFishThreshold = 0;
    BYTE PRPctGoodThreshold = 0;

    BOOL SecondBandPRAmpScreenEnable = FALSE;
    BOOL SecondBandPRCorScreenEnable = FALSE;
    BOOL SecondBandPRErrScreenEnable = FALSE;
    BOOL SecondBandPRStdScreenEnable = FALSE;
    BOOL SecondBandPRVertScreenEnable = FALSE;
    BOOL SecondBandPRFishScreenEnable = FALSE;
    BOOL SecondBandPRPctGoodScreenEnable = FALSE;
    int SecondBandPRAmplitudeThreshold = 0;
    int SecondBandPRCorrelationThreshold = 0;
    int SecondBandPRErrorVelThreshold = 0;
    int SecondBandPRErrorStdThreshold = 0;
    int SecondBandPRVerticalVelThreshold = 0;
    int SecondBandPRFishThreshold = 0;
    BYTE SecondBandPRPctGoodThreshold = 0;
};

// "Transform": heading, pitch and roll sources, corrections and the other
// options of the transformation stage. A second object holds the velocity
// scaling of the second (narrow band) profile set.
class CXformPP : public COptionPageData {
public:
    BOOL XformToEarth = FALSE;
    BOOL Allow3Beam = FALSE;
    BOOL BinMap = FALSE;
    int BeamAngleSrc = -1;
    double ManualBeamAngle = 0.0;
    int HeadingSource = -1;
    int NMEAPortForHeadingSource = -1;
    double ManualHeading = 0.0;
    int TiltSource = -1;
    int NMEAPortForTiltSource = -1;
    double ManualPitch = 0.0;
    double ManualRoll = 0.0;
    int SensorConfigSrc = -1;
    int ConcavitySource = -1;
    int UpDownSource = -1;
    BOOL EnableHeadingCorrections = TRUE;
    double SinCorrectionAmplitudeCoefficient = 0.0;
    double SinCorrectionPhaseCoefficient = 0.0;
    double MagneticOffsetEV = 0.0;
    double BackupMagneticOffsetEV = 0.0;
    double AlignmentOffsetEA = 0.0;
    BOOL EnableVelocityScaling = FALSE;
    double VelocityScaleFactorForBTVelocities = 0.0;
    double VelocityScaleFactorForProfileAndWTVelocities = 0.0;
    BOOL EnableTiltAlignmentErrorCorrection = FALSE;
    double TiltAlignmentHeadingCorr = 0.0;
    BOOL EAOptionSource = FALSE;
    double TiltAlignmentPitchCorr = 0.0;
    double TiltAlignmentRollCorr = 0.0;
    std::string CustomNMEAFileLocation;

    BOOL EnableBackupHeadingSource = FALSE;
    int BackupHeadingSource = -1;
    int NMEAPortForBackupHeadingSource = -1;
    double BackupManualHeading = 0.0;
    BOOL EnableBackupTiltSource = FALSE;
    int BackupTiltSource = -1;
    int NMEAPortForBackupTiltSource = -1;
    double BackupManualPitch = 0.0;
    double BackupManualRoll = 0.0;

    // The page's own check when the sheet is closed with OK: nothing on
    // this page can contradict itself.
    bool ValidatePage() const { return true; }

    // Links set by COptions.
    BOOL m_bReprocess = FALSE;
    const int* m_pADCPSetupMethod = nullptr;
    COptions* m_pOptions = nullptr;
};

// "NAV": the NMEA ports of the ship's position (GGA) and velocity (VTG).
class CNavPP : public COptionPageData {
public:
    BOOL EnableGGASource = FALSE;
    int NmeaPortForGGASource = -1; // 1 to 3, or -1 for none
    BOOL EnableGGABackupSource = FALSE;
    int NmeaPortForGGABackupSource = -1;
    BOOL EnableVTGSource = FALSE;
    int NmeaPortForVTGSource = -1;
    BOOL EnableTVGBackupSource = FALSE;
    int NmeaPortForVTGBackupSource = -1;
};

// "Averaging": short- and long-term intervals and the reference layer.
class CAveragePP : public COptionPageData {
public:
    int AvgMethod = -1; // 0 time, 1 distance
    double FirstAvgTime = 0.0;   // seconds
    double SecondAvgTime = 0.0;  // seconds
    double FirstAvgDistance = 0.0;  // meters
    double SecondAvgDistance = 0.0; // meters
    BOOL EnableRefLayerAvg = FALSE;
    int RefLayerStartBin = 0;
    int RefLayerEndBin = 0;
};

// "Reference": the displayed reference velocity and the display units.
class CVelRefPP : public COptionPageData {
public:
    int RefVelSelect = -1;   // 0 none ... 6 water current profile layer
    int VelRefLayerStartBin = 0;
    int VelRefLayerEndBin = 0;
    int RefVelUnitVel = -1;   // 0 mm/s, 1 m/s, 2 knots, 3 ft/s
    int RefVelUnitDepth = -1; // 0 m, 1 cm, 2 ft

    // The selections as they were before the page's last change.
    int m_nPrevRefVelSelect = -1;
    int m_nPrevDepthUnit = -1;
    int m_nPrevVelUnit = -1;

    // "None", "Delta pos", "Speed", "Spd/dir md gd", "Bot Trk", "Water Trk",
    // "Water layer" for 0 to 6, else "Not Init".
    const char* GetRefVelSelectText() const;
};

// "User Exits": the viewer started on a recording file when a run starts.
class CUserExitPP : public COptionPageData {
public:
    BOOL UserDurlinEnable = FALSE;
    std::string UserDurlinPath;
    int UserDurlinUpdateInterval = 0; // seconds
    int UserDurlinFileType = -1;      // 0 ENR, 1 ENS, 2 ENX, 3 STA, 4 LTA
};

// The values of the "Ship Track" page.
struct ShipTrackSettings {
    int ShipTrack1Source = -1; // 0 NAV, 1 bottom track, 2 BT water layer, 3 profile layer
    int ShipTrack2Source = -1;
    BOOL ShipTrack1RedStickEnable = FALSE;
    BOOL ShipTrack1GreenStickEnable = FALSE;
    BOOL ShipTrack1BlueStickEnable = FALSE;
    BOOL ShipTrack2RedStickEnable = FALSE;
    BOOL ShipTrack2GreenStickEnable = FALSE;
    BOOL ShipTrack2BlueStickEnable = FALSE;
    int ShipTrack1RedBin = 0;
    int ShipTrack1GreenBin = 0;
    int ShipTrack1BlueBin = 0;
    int ShipTrack2RedBin = 0;
    int ShipTrack2GreenBin = 0;
    int ShipTrack2BlueBin = 0;
    int ShipTrack1DisplaySelect = -1; // 0 latitude and longitude, 1 distance
    int ShipTrack2DisplaySelect = -1;
    int ShipTrack1WaterLayerStartBin = 0;
    int ShipTrack1WaterLayerEndBin = 0;
    int ShipTrack2WaterLayerStartBin = 0;
    int ShipTrack2WaterLayerEndBin = 0;
    int ShipTrackDistanceUnit = -1; // 0 km, 1 m, 2 mi, 3 ft

    int RadioBtnSelForShipPosition1DataType = -1; // 0 broad band, 1 narrow band
    int RadioBtnSelForShipPosition2DataType = -1;
    BOOL NbShipTrack1RedStickEnable = FALSE;
    BOOL NbShipTrack1GreenStickEnable = FALSE;
    BOOL NbShipTrack1BlueStickEnable = FALSE;
    BOOL NbShipTrack2RedStickEnable = FALSE;
    BOOL NbShipTrack2GreenStickEnable = FALSE;
    BOOL NbShipTrack2BlueStickEnable = FALSE;
    int NbShipTrack1RedBin = 0;
    int NbShipTrack1GreenBin = 0;
    int NbShipTrack1BlueBin = 0;
    int NbShipTrack2RedBin = 0;
    int NbShipTrack2GreenBin = 0;
    int NbShipTrack2BlueBin = 0;

    // The distance unit a track is drawn in (0 km, 1 m, 2 ft, 3 mi, 4 deg).
    int TrackUnit(int track) const;

    bool operator==(const ShipTrackSettings&) const = default;
};

// "Ship Track": the two ship tracks and their current sticks, with the
// values the ship-track display last took over.
class CShipTrackPP : public COptionPageData, public ShipTrackSettings {
public:
    int GetTrackUnit(int track) const { return TrackUnit(track); }
    int GetAppliedTrackUnit(int track) const { return m_Applied.TrackUnit(track); }
    // The display takes over the sources, display selections and unit.
    void ApplySettings();

    ShipTrackSettings m_Applied;
};
