/*
 * Decides whether the current options can be used for a run and names the option page to blame
 * when they cannot. Validate goes through the inputs, ports, sources, command file, name and
 * intervals in turn, stops at the first problem, and leaves the pages' own checks for last. Many
 * checks apply just to collecting, since reprocessing does not need live ports. Validation also
 * edits: it may extend the deployment name and end the folders in '/'.
 * CreateMissingDefaultRecordingFolders has to run before Validate to be of use, because the
 * recording page refuses a folder that does not exist.
 */
#include "options/OptionValidation.h"

#include "core/EnsFileIO.h"
#include "options/HprSourceCodes.h"
#include "options/Options.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// A folder fails every read, a pipe blocks the open and a device never
// ends: only a regular file is a recording to replay.
bool NamesARegularFile(const std::string& path)
{
    return CKvFile::FileExists(path);
}

} // namespace

bool COptions::Validate(OptionSheetPage* failedPage)
{
    // Cleared first, so a successful validation leaves None behind.
    if (failedPage)
        *failedPage = OptionSheetPage::None;
    // Returns false so that a check can refuse and leave in one statement. Message 0 shows no box
    // here, for checks such as CheckCommandFile that report their own problem.
    auto refuse = [failedPage](OptionSheetPage page, UINT message) {
        if (message != 0)
            AfxMessageBox(LoadStringText(message), MB_OK);
        if (failedPage)
            *failedPage = page;
        return false;
    };
    // Options without an owner document count as collecting and get the stricter checks.
    const bool collecting = !(m_pOwnerDocument && m_pOwnerDocument->IsReprocessing());
    const bool simulatedNmea = NMEAFakeDataEnable != FALSE;

    // Network input or a simulation file replaces the serial port. Otherwise collecting needs a
    // valid port, while reprocessing needs it only switched on.
    const bool adcpInput = AdcpEthernetEnable || AdcpSimCollectionType == ADCP_SIM_FILE ||
                           (collecting ? IsAdcpComPortValid() : AdcpComEnable != FALSE);
    if (!adcpInput)
        return refuse(OptionSheetPage::Communication, IDS_VALIDATE_NO_ADCP_PORT);

    if (collecting && AdcpSimCollectionType == ADCP_SIM_FILE) {
        CEnsFileIO simulation;
        // The regular-file test must stay ahead of Open, which could block on a pipe.
        if (!NamesARegularFile(AdcpFakeDataFilename) ||
            !simulation.Open(AdcpFakeDataFilename, FileOpenMode{FOM_READ | FOM_BINARY, 0, 0}))
            return refuse(OptionSheetPage::SimInputs, IDS_VALIDATE_SIM_FILE_NOT_FOUND);
    }

    if (collecting && !m_CommPP.ValidateChannels())
        return refuse(OptionSheetPage::Communication, 0);

    if (collecting && !simulatedNmea &&
        !(CheckNmeaComPorts(EnableGGASource, NmeaPortForGGASource) &&
          CheckNmeaComPorts(EnableGGABackupSource, NmeaPortForGGABackupSource) &&
          CheckNmeaComPorts(EnableVTGSource, NmeaPortForVTGSource) &&
          CheckNmeaComPorts(EnableTVGBackupSource, NmeaPortForVTGBackupSource)))
        return refuse(OptionSheetPage::Navigation, IDS_VALIDATE_NAV_INVALID_PORT);

    // Compares a source only with its own backup: GGA and backup GGA both on port 2 are refused,
    // GGA and VTG sharing port 2 are not. Simulated NMEA does not lift this rule.
    if (collecting &&
        ((EnableGGASource && EnableGGABackupSource && NmeaPortForGGASource == NmeaPortForGGABackupSource) ||
         (EnableVTGSource && EnableTVGBackupSource && NmeaPortForVTGSource == NmeaPortForVTGBackupSource)))
        return refuse(OptionSheetPage::Navigation, IDS_VALIDATE_NAV_SAME_PORT);

    if (collecting && !simulatedNmea) {
        // Primary heading and tilt have no enable flag; the source itself tells whether a port is
        // needed, and one that needs none passes with any port number.
        bool ports = CheckNmeaComPorts(IsHeadingSourceOnPort(HeadingSource), NMEAPortForHeadingSource);
        if (EnableBackupHeadingSource)
            ports = ports &&
                    CheckNmeaComPorts(IsHeadingSourceOnPort(BackupHeadingSource), NMEAPortForBackupHeadingSource);
        ports = ports && CheckNmeaComPorts(IsTiltSourceOnPort(TiltSource), NMEAPortForTiltSource);
        if (EnableBackupTiltSource)
            ports = ports && CheckNmeaComPorts(IsTiltSourceOnPort(BackupTiltSource), NMEAPortForBackupTiltSource);
        if (!ports)
            return refuse(OptionSheetPage::Transformation, IDS_VALIDATE_HPR_INVALID_PORT);
    }

    // Runs for reprocessing too, unlike the source checks around it.
    if (!LoadCustomNmea())
        return refuse(OptionSheetPage::Transformation, 0);

    if (collecting) {
        // Equal sources are allowed only when they come from different ports.
        auto sameSource = [](BOOL backupEnabled, int primary, int backup, bool fromPort, int primaryPort,
                             int backupPort) -> UINT {
            if (!backupEnabled || primary != backup)
                return 0;
            if (!fromPort)
                return IDS_VALIDATE_HPR_SAME_SOURCE;
            // Reached for equal sources read from a port: ports 1 and 2 give 0, which means no
            // objection, while 2 and 2 give the message.
            return primaryPort == backupPort ? IDS_VALIDATE_HPR_SAME_SENTENCE_AND_PORT : 0;
        };
        UINT message = sameSource(EnableBackupHeadingSource, HeadingSource, BackupHeadingSource,
                                  IsHeadingSourceOnPort(HeadingSource), NMEAPortForHeadingSource,
                                  NMEAPortForBackupHeadingSource);
        // Tilt is looked at only when heading passed, so at most one message appears.
        if (message == 0)
            message = sameSource(EnableBackupTiltSource, TiltSource, BackupTiltSource, IsTiltSourceOnPort(TiltSource),
                                 NMEAPortForTiltSource, NMEAPortForBackupTiltSource);
        if (message != 0)
            return refuse(OptionSheetPage::Transformation, message);
    }

    if (collecting && !CheckCommandFile())
        return refuse(OptionSheetPage::AdcpSetup, 0);

    if (collecting) {
        // Must come before the readability test, which would otherwise judge a name still lacking
        // its second '_'.
        m_RecSetup.FixDeploymentName();
        // An unsafe name is refused with its own message by the recording page.
        if (CRecSetup::IsSafeDeploymentName(DeploymentName) && !CRecSetup::IsReadableDeploymentName(DeploymentName)) {
            AfxMessageBox(LoadStringWithArgument(IDS_VALIDATE_DEPLOYMENT_NAME_UNREADABLE, DeploymentName),
                          MB_OK | MB_ICONEXCLAMATION);
            return refuse(OptionSheetPage::Recording, 0);
        }
    }

    for (int port = 1; port <= 3; ++port)
        if (GetNmeaPortDataType(port) == 1)
            return refuse(OptionSheetPage::Transformation, IDS_VALIDATE_NMEA_AND_SIMRAD_PORT);

    if (!CheckAveragingIntervals())
        return refuse(OptionSheetPage::Averaging, 0);

    return ValidatePages(failedPage);
}

// A source that is off passes with any port. When on, network input on that port is enough;
// otherwise its serial port must be valid, or merely enabled for recorded or simulated data. Port
// -1, meaning none, fails.
bool COptions::CheckNmeaComPorts(BOOL enable, int port) const
{
    if (!enable)
        return true;
    // Recorded or simulated NMEA input needs the port only to be switched on.
    const bool anyPortWill = (m_pOwnerDocument && m_pOwnerDocument->IsReprocessing()) || NMEAFakeDataEnable;
    switch (port) {
    case 1:
        return NmeaNavEthernetEnable || (anyPortWill ? NmeaNavComEnable != FALSE : IsNmeaNavComPortValid());
    case 2:
        return NmeaRphEthernetEnable || (anyPortWill ? NmeaRPHComEnable != FALSE : IsNmeaRphComPortValid());
    case 3:
        return Nmea3EthernetEnable || (anyPortWill ? Nmea3ComEnable != FALSE : IsNmea3ComPortValid());
    default:
        return false;
    }
}

bool COptions::CheckCommandFile() const
{
    if (ADCPSetupMethod != ADCP_SETUP_COMMAND_FILE)
        return true;
    auto cannotOpen = [this] {
        AfxMessageBox(LoadStringWithArgument(IDS_VALIDATE_CANNOT_OPEN_COMMAND_FILE, AdcpConfigFilename), MB_OK);
        return false;
    };
    // The ADCP set-up opens it the same way when the run starts.
    const UniqueFile file = OpenRegularFileForReading(AdcpConfigFilename);
    if (!file)
        return cannotOpen();

    // The ADCP set-up reads a line of at most 198 characters, its line end
    // (CR LF counting as one) included.
    constexpr int kTooLong = 199;
    // Counts the characters of the current line. 197 characters with CR LF make 198 and pass, as
    // LF after CR adds nothing; 198 characters with a lone LF make 199 and are refused.
    int taken = 0;
    bool afterCr = false;
    int c;
    while ((c = std::getc(file.get())) != EOF) {
        if (c == '\n') {
            if (!afterCr)
                ++taken;
        } else {
            ++taken;
        }
        // Tested before the count is reset below, so that the line end itself can tip a line over
        // the limit.
        if (taken >= kTooLong) {
            AfxMessageBox(LoadStringText(IDS_VALIDATE_COMMAND_LINE_TOO_LONG), MB_OK);
            return false;
        }
        afterCr = c == '\r';
        // Only LF starts a new line; a lone CR is counted and the line goes on.
        if (c == '\n')
            taken = 0;
    }
    // getc returns EOF for a read error as well, so without this test a half-read file would pass.
    if (std::ferror(file.get()))
        return cannotOpen();
    return true;
}

bool COptions::ValidatePages(OptionSheetPage* failedPage)
{
    // Both pages are checked before either result is used, so the recording folders get their '/'
    // whatever the first check says. If both fail, the transformation page is named.
    const bool transform = m_XformPP.ValidatePage();
    const bool recording = m_RecSetup.ValidatePage();
    if (failedPage && !(transform && recording))
        *failedPage = transform ? OptionSheetPage::Recording : OptionSheetPage::Transformation;
    return transform && recording;
}

// Creates a recording folder only when it is still the table's default; a missing folder the user
// chose is left for validation to refuse.
void COptions::CreateMissingDefaultRecordingFolders()
{
    auto withoutSeparator = [](std::string path) {
        // Lets "/data/" and "/data" compare equal; the size test keeps the root "/" from becoming
        // empty.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    auto create = [&](int id, const std::string& folder) {
        const OptionEntry* entry = FindOption(id);
        const std::string path = withoutSeparator(folder);
        if (!entry || !entry->def || path.empty() || path != withoutSeparator(entry->def))
            return;
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            CreateFolders(path);
    };
    create(OPT_FileRecordPath, FileRecordPath);
    // The same test for TRUE as in the recording page, so the backup folder is created exactly
    // when it will be checked.
    if (EnableDualRecordDir == TRUE)
        create(OPT_FileRecordBackupPath, FileRecordBackupPath);
}

// Both times must be above 0 whatever AvgMethod says; the distances are not looked at.
bool COptions::CheckAveragingIntervals() const
{
    // Written so that a value that is not a number is refused too.
    if (!(FirstAvgTime > 0.0)) {
        AfxMessageBox(LoadStringText(IDS_VALIDATE_STA_INTERVAL), MB_OK);
        return false;
    }
    if (!(SecondAvgTime > 0.0)) {
        AfxMessageBox(LoadStringText(IDS_VALIDATE_LTA_INTERVAL), MB_OK);
        return false;
    }
    return true;
}
