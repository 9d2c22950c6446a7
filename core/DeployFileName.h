#pragma once
// The name of every recording file of a run: directory, deployment name,
// optional date stamp, deployment number, reprocess number, sequence number
// and extension, joined by one of six naming types. Parsing a full path gives
// the parts back; the numbers step to address a file sequence.

#include "core/LocalClock.h"
#include "platform/Types.h"

#include <string>

enum DeployNamingType : int {
    DEPLOY_NAME_LETTER = 1,      // name + d + letter + "." + sss, file name of at most 12 characters
    DEPLOY_NAME_LETTER_LONG = 2, // the same with a longer file name
    DEPLOY_NAME_NUMBERED = 3,    // name + d + "." + sss
    DEPLOY_NAME_COLLECT = 4,     // name + stamp + d + "_" + ssssss + "." + extension
    DEPLOY_NAME_REPROCESS = 5,   // name + stamp + d + "_" + r + "_" + ssssss + "." + extension
    DEPLOY_NAME_PLAIN = 6,       // name + "." + sss
};

constexpr int DEPLOY_MAX_DEPLOYMENT_NUMBER = 999;
constexpr int DEPLOY_MAX_REPROCESS_NUMBER = 999;
constexpr int DEPLOY_MAX_SHORT_SEQUENCE = 999;
constexpr int DEPLOY_MAX_LONG_SEQUENCE = 999999;
constexpr int DEPLOY_DATE_STAMP_LENGTH = 17;

struct DeployFileNameParts {
    std::string fullPath;
    std::string directory;
    std::string name;
    std::string dateStamp;
    std::string extension;
    int deploymentNumber = 0;
    int sequenceNumber = 0;
    int reprocessNumber = 0;
    int namingType = 0;
    char letter = 0;
    BYTE useDate = 0;
};

class CDeployFileName {
public:
    CDeployFileName() = default;
    explicit CDeployFileName(const DeployFileNameParts& parts) { SetParts(parts); }
    // Parses the path; the value stays empty when it matches no naming type.
    explicit CDeployFileName(const std::string& fullPath);

    void SetParts(const DeployFileNameParts& parts);
    DeployFileNameParts GetParts() const;

    // The full path by the naming type; empty for a type outside 1-6.
    std::string BuildFullPath() const;
    // Parses parts.fullPath into the other fields; true when it matches a
    // naming type. Directories end at the last '/'.
    static bool ParseFullPath(DeployFileNameParts& parts);

    const std::string& GetDirectory() const { return m_strDirectory; }
    // Joined as given: callers end it with '/'.
    void SetDirectory(const std::string& dir) { m_strDirectory = dir; }
    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetExtension() const { return m_strExtension; }
    void SetExtension(const std::string& ext) { m_strExtension = ext; }
    const std::string& GetDateStamp() const { return m_strDateStamp; }
    int GetNamingType() const { return m_nNamingType; }
    void SetNamingType(int type) { m_nNamingType = type; }
    int GetSequenceNumber() const { return m_nSequenceNumber; }
    void SetSequenceNumber(int n) { m_nSequenceNumber = n; }
    int GetDeploymentNumber() const { return m_nDeploymentNumber; }
    void SetDeploymentNumber(int n) { m_nDeploymentNumber = n; }
    int GetReprocessNumber() const { return m_nReprocessNumber; }
    void SetReprocessNumber(int n) { m_nReprocessNumber = n; }
    char GetLetter() const { return m_cLetter; }
    void SetLetter(char letter) { m_cLetter = letter; }
    bool IsParsed() const { return m_bParsed != 0; }
    bool GetUseDate() const { return m_bUseDate != 0; }
    void SetUseDate(bool use) { m_bUseDate = use ? 1 : 0; }

    std::string GetDeploymentText() const;
    std::string GetReprocessText() const;
    std::string GetSequenceText() const;
    std::string GetExtensionText() const;
    std::string GetLetterText() const;

    // The stamp of the local time now when the use-date flag is set, else empty.
    void SetDateStamp();
    // Takes the given stamp when the use-date flag is set, else empties it.
    void UseDateStamp(const std::string& stamp);
    // The file-search pattern of a stamp when the use-date flag is set, else empty.
    std::string GetDateWildcard() const;
    static std::string FormatDateStamp(const LocalClockReading& time);

    bool NextSequenceNumber();
    bool PrevSequenceNumber();
    bool NextDeploymentNumber();
    bool NextReprocessNumber();

private:
    std::string m_strDirectory;
    std::string m_strName;
    std::string m_strDateStamp;
    std::string m_strExtension;
    int m_nNamingType = 0;
    int m_nSequenceNumber = 0;
    int m_nDeploymentNumber = 0;
    int m_nReprocessNumber = 0;
    char m_cLetter = 0;
    BYTE m_bParsed = 0;
    BYTE m_bUseDate = 0;
};
