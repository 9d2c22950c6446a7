// Deployment file names in both directions.
// - Arbitrary text as a recording-file path: parsing never reads outside the
//   text, and whatever parses builds back to the same path.
// - The same bytes as the parts of a name (naming type, stamp, numbers,
//   letter and extension from the first bytes, the deployment name from the
//   rest): every built path parses, builds back to itself, and gives back its
//   parts wherever the naming type can tell them apart. A deployment name
//   that Go accepts comes back whole from the collection's and the
//   reprocessing run's file names.

#include "core/DeployFileName.h"
#include "options/OptionPages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EndsInDigits(const std::string& s, std::size_t from, std::size_t count)
{
    if (s.size() < from + count)
        return false;
    for (std::size_t i = s.size() - from - count; i < s.size() - from; ++i)
        if (!IsDigit(s[i]))
            return false;
    return true;
}

void ParseThenBuild(const std::string& path)
{
    DeployFileNameParts parts;
    parts.fullPath = path;
    if (!CDeployFileName::ParseFullPath(parts))
        return;
    CDeployFileName name(parts);
    Require(name.BuildFullPath() == parts.fullPath);
    name.NextSequenceNumber();
    name.NextDeploymentNumber();
    name.PrevSequenceNumber();
    (void)name.BuildFullPath();
}

constexpr std::size_t HEADER = 10;
const char* const kExtensions[] = {"ENR", "ENS", "ENX", "STA", "LTA", "N1R", "N2R", "N3R", "NMS", "LOG", "KSO", "KSP"};

void BuildThenParse(const std::uint8_t* data, std::size_t size)
{
    if (size < HEADER)
        return;
    DeployFileNameParts parts;
    parts.directory = "/data/";
    parts.namingType = DEPLOY_NAME_LETTER + data[0] % 6;
    const bool longSequence = parts.namingType == DEPLOY_NAME_COLLECT || parts.namingType == DEPLOY_NAME_REPROCESS;
    parts.useDate = longSequence && (data[0] & 0x80) ? 1 : 0;
    if (parts.useDate)
        parts.dateStamp = "_" + std::to_string(19000101 + (data[1] | data[2] << 8) % 1000000) + "T" +
                          std::to_string(100000 + data[3] % 100000) + "_";
    parts.deploymentNumber = parts.namingType == DEPLOY_NAME_PLAIN ? 0 : (data[4] | data[5] << 8) % 1000;
    parts.reprocessNumber = parts.namingType == DEPLOY_NAME_REPROCESS ? (data[6] | data[7] << 8) % 1000 : 0;
    parts.sequenceNumber = (data[5] << 16 | data[6] << 8 | data[7]) % (longSequence ? 1000000 : 1000);
    const bool withLetter = parts.namingType == DEPLOY_NAME_LETTER || parts.namingType == DEPLOY_NAME_LETTER_LONG;
    parts.letter = withLetter ? static_cast<char>(data[8]) : 0;
    parts.extension = longSequence ? kExtensions[data[9] % 12] : "";
    parts.name.assign(reinterpret_cast<const char*>(data + HEADER), size - HEADER);
    if (parts.name.find('/') != std::string::npos || parts.letter == '/')
        return;
    if (parts.namingType == DEPLOY_NAME_PLAIN && parts.name.empty())
        return; // ".sss" has no name before its dot

    const std::string path = CDeployFileName(parts).BuildFullPath();
    DeployFileNameParts back;
    back.fullPath = path;
    Require(CDeployFileName::ParseFullPath(back));
    Require(CDeployFileName(back).BuildFullPath() == path);
    Require(back.directory == parts.directory);

    const bool plainLetter = withLetter && !IsDigit(parts.letter);
    const bool partsComeBack =
        parts.namingType == DEPLOY_NAME_NUMBERED || plainLetter ||
        (parts.namingType == DEPLOY_NAME_PLAIN && back.namingType == DEPLOY_NAME_PLAIN) ||
        (longSequence && CRecSetup::IsSafeDeploymentName(parts.name) && CRecSetup::IsReadableDeploymentName(parts.name));
    if (partsComeBack) {
        if (withLetter)
            Require(back.namingType == DEPLOY_NAME_LETTER || back.namingType == DEPLOY_NAME_LETTER_LONG);
        else
            Require(back.namingType == parts.namingType);
        Require(back.name == parts.name && back.dateStamp == parts.dateStamp && back.useDate == parts.useDate);
        Require(back.deploymentNumber == parts.deploymentNumber && back.reprocessNumber == parts.reprocessNumber);
        Require(back.sequenceNumber == parts.sequenceNumber && back.letter == parts.letter);
        Require(back.extension == (longSequence ? parts.extension : CDeployFileName(parts).GetSequenceText()));
    } else if (parts.namingType == DEPLOY_NAME_PLAIN) {
        // An older plain name reads as a numbered or lettered one only when it ends like one.
        Require(EndsInDigits(parts.name, 0, 3) || (!IsDigit(parts.name.back()) && EndsInDigits(parts.name, 1, 3)));
    }

    // Go refuses a safe name (once corrected) as unreadable only for an end
    // shaped like a date stamp: ordinary names always pass.
    CRecSetup page;
    page.DeploymentName = parts.name;
    page.FixDeploymentName();
    if (CRecSetup::IsSafeDeploymentName(page.DeploymentName) && !CRecSetup::IsReadableDeploymentName(page.DeploymentName))
        Require(page.DeploymentName.find('_') != std::string::npos && page.DeploymentName.find('T') != std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ParseThenBuild(std::string(reinterpret_cast<const char*>(data), size));
    BuildThenParse(data, size);
    return 0;
}
