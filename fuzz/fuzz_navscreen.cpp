// Arbitrary bytes as the raw NMEA file of port 1 that the navigation
// screening stage reprocesses (the first byte chooses the sources it takes
// from that port: position, velocity, heading sentence): the stage ends by
// itself at the end of the file, writes at most one record per time-stamp
// line, and every record it writes
// - has a position or velocity or heading validity bit only when that
//   source is chosen and the file holds a sentence of its kind;
// - has a summary bit exactly when one of the items that count is valid;
// - holds a valid fix within the latitude and longitude ranges.

#include "app/processing/ScreenNav.h"
#include "core/NavBlock.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSetup.h"
#include "input/NavFileRecord.h"
#include "tests/support/FakeRunDocument.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using fuzzcheck::Require;

CDeployFileName Name(int namingType, const char* extension)
{
    DeployFileNameParts parts;
    parts.directory = fuzzfiles::Folder();
    parts.name = "Survey";
    parts.extension = extension;
    parts.namingType = namingType;
    parts.deploymentNumber = 1;
    parts.reprocessNumber = 1;
    return CDeployFileName(parts);
}

std::size_t Count(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool Holds(std::string_view text, std::initializer_list<std::string_view> kinds)
{
    for (const std::string_view kind : kinds)
        if (text.find(kind) != std::string_view::npos)
            return true;
    return false;
}

std::vector<NavBlock> Records(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<NavBlock> blocks;
    for (std::size_t at = 0; at + NavFileRecord::SIZE <= bytes.size(); at += NavFileRecord::SIZE) {
        NavFileRecord record;
        Require(NavFileRecord::Read(reinterpret_cast<const BYTE*>(bytes.data() + at), record));
        blocks.push_back(record.body);
    }
    Require(bytes.size() % NavFileRecord::SIZE == 0);
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    if (size < 1)
        return 0;
    const BYTE choice = data[0];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string rawPath = Name(DEPLOY_NAME_COLLECT, "N1R").BuildFullPath();
    const std::string nmsPath = Name(DEPLOY_NAME_REPROCESS, "NMS").BuildFullPath();
    std::remove(nmsPath.c_str());
    if (!fuzzfiles::WriteBytes(rawPath, raw.data(), raw.size()))
        return 0;

    const bool position = (choice & 1) != 0;
    const bool velocity = (choice & 2) != 0;
    const int heading = (choice >> 2) & 3; // the ADCP's own, HDT, HDG, PKVID
    testsupport::FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    o.EnableGGASource = position;
    o.NmeaPortForGGASource = 1;
    o.EnableVTGSource = velocity;
    o.NmeaPortForVTGSource = 1;
    o.HeadingSource = heading;
    o.NMEAPortForHeadingSource = 1;
    doc.m_nMaxFileSize = 1 << 20;

    CScreenNav* stage = new CScreenNav;
    stage->SetAutoDelete(false);
    if (!stage->Create("SCREEN_NAV", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evScreenNavDone,
                       Name(DEPLOY_NAME_REPROCESS, "ENR"), &doc, true, false, false)) {
        delete stage;
        return 0;
    }
    // Reprocessing waits for the stop once the files are read.
    for (int waited = 0; !doc.m_bNavInputEnded.load(); ++waited) {
        Require(waited < 20000);
        ::Sleep(1);
    }
    doc.m_pStopEvent->SetEvent();
    Require(WaitForSingleObject(&doc.m_evScreenNavDone, 20000) == WAIT_OBJECT_0);
    delete stage;

    const std::vector<NavBlock> records = Records(nmsPath);
    Require(records.size() <= Count(raw, "$PADCP"));
    const bool fixGiven = position && Holds(raw, {"GGA"});
    const bool velocityGiven = velocity && Holds(raw, {"VTG"});
    const bool headingGiven = heading != 0 && Holds(raw, {"HDT", "HDG", "PKVID"});
    for (const NavBlock& b : records) {
        const WORD v = b.validity;
        if (!fixGiven)
            Require((v & (NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX | NAV_VALID_MADE_GOOD)) == 0);
        if (!velocityGiven)
            Require((v & (NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_SECOND_COURSE)) == 0);
        if (!headingGiven)
            Require((v & NAV_VALID_HEADING) == 0);
        Require(((v & NAV_VALID_ANY) != 0) == ((v & NAV_SUMMARY_SOURCES & ~NAV_VALID_ANY) != 0));
        for (const auto& [valid, latitude, longitude] :
             {std::tuple{(v & NAV_VALID_FIRST_FIX) != 0, b.firstLatitude, b.firstLongitude},
              std::tuple{(v & NAV_VALID_LAST_FIX) != 0, b.lastLatitude, b.lastLongitude}}) {
            if (!valid)
                continue;
            Require(std::fabs(PositionCountsToDegrees(latitude)) <= 90.0);
            Require(std::fabs(PositionCountsToDegrees(longitude)) <= 180.0);
        }
    }
    return 0;
}
