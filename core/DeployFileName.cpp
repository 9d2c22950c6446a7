/*
 * Splits recording file paths into their parts and joins the parts back into a path. ParseFullPath
 * first cuts the path into directory, base name and extension, then decides the naming type from
 * where digits and underscores stand, counting back from the end of the base name. BuildFullPath
 * is its counterpart and switches on the naming type, taking each number from the text getters,
 * which fix its width. The stepping methods keep the numbers within those widths, so that a
 * stepped name can be parsed again.
 */
#include "core/DeployFileName.h"

#include "platform/TextFormat.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when `count` characters from `pos` lie inside the text and are all digits.
bool Digits(const std::string& text, std::size_t pos, std::size_t count)
{
    // Comparing count with the room left avoids overflow in pos + count. Callers pass differences
    // such as b - 4, which wrap to a huge value when the base name is short; the first test
    // rejects those.
    if (pos > text.size() || count > text.size() - pos)
        return false;
    for (std::size_t i = pos; i < pos + count; ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

// Checks nothing itself: callers pass ranges that Digits has accepted. They are at most six
// characters long, so the value fits an int.
int Number(const std::string& text, std::size_t pos, std::size_t count)
{
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "_YYYYMMDDTHHMMSS_"
bool IsDateStamp(const std::string& text, std::size_t pos)
{
    // Counted from pos, the underscores stand at 0 and 16, the date at 1 to 8, the T at 9 and the
    // time at 10 to 15. Only the shape is tested, so a month of 99 passes.
    return pos + DEPLOY_DATE_STAMP_LENGTH <= text.size() && text[pos] == '_' && Digits(text, pos + 1, 8) &&
           text[pos + 9] == 'T' && Digits(text, pos + 10, 6) && text[pos + 16] == '_';
}

bool IsLongSequenceType(int type)
{
    return type == DEPLOY_NAME_COLLECT || type == DEPLOY_NAME_REPROCESS;
}

} // namespace

CDeployFileName::CDeployFileName(const std::string& fullPath)
{
    DeployFileNameParts parts;
    parts.fullPath = fullPath;
    // When parsing fails the naming type stays 0, for which BuildFullPath gives an empty path.
    if (ParseFullPath(parts)) {
        SetParts(parts);
        m_bParsed = 1;
    }
}

// The full path in the parts is not stored, and the parsed flag is left as it was.
void CDeployFileName::SetParts(const DeployFileNameParts& parts)
{
    m_strDirectory = parts.directory;
    m_strName = parts.name;
    m_strDateStamp = parts.dateStamp;
    m_strExtension = parts.extension;
    m_nDeploymentNumber = parts.deploymentNumber;
    m_nSequenceNumber = parts.sequenceNumber;
    m_nReprocessNumber = parts.reprocessNumber;
    m_nNamingType = parts.namingType;
    m_cLetter = parts.letter;
    m_bUseDate = parts.useDate;
}

DeployFileNameParts CDeployFileName::GetParts() const
{
    DeployFileNameParts parts;
    // Rebuilt from the current members, so it follows any number stepped or set since parsing.
    parts.fullPath = BuildFullPath();
    parts.directory = m_strDirectory;
    parts.name = m_strName;
    parts.dateStamp = m_strDateStamp;
    parts.extension = m_strExtension;
    parts.deploymentNumber = m_nDeploymentNumber;
    parts.sequenceNumber = m_nSequenceNumber;
    parts.reprocessNumber = m_nReprocessNumber;
    parts.namingType = m_nNamingType;
    parts.letter = m_cLetter;
    parts.useDate = m_bUseDate;
    return parts;
}

std::string CDeployFileName::BuildFullPath() const
{
    // SetUseDate does not clear a stored stamp, so the flag is applied again here. The stamp
    // brings its own underscores, which is why no separator is added around it.
    const std::string stamp = m_bUseDate ? m_strDateStamp : std::string();
    switch (m_nNamingType) {
    case DEPLOY_NAME_LETTER:
    case DEPLOY_NAME_LETTER_LONG:
        return m_strDirectory + m_strName + GetDeploymentText() + GetLetterText() + "." + GetSequenceText();
    case DEPLOY_NAME_NUMBERED:
        return m_strDirectory + m_strName + GetDeploymentText() + "." + GetSequenceText();
    case DEPLOY_NAME_COLLECT:
        return m_strDirectory + m_strName + stamp + GetDeploymentText() + "_" + GetSequenceText() + "." +
               m_strExtension;
    case DEPLOY_NAME_REPROCESS:
        return m_strDirectory + m_strName + stamp + GetDeploymentText() + "_" + GetReprocessText() + "_" +
               GetSequenceText() + "." + m_strExtension;
    case DEPLOY_NAME_PLAIN:
        return m_strDirectory + m_strName + "." + GetSequenceText();
    default:
        return {};
    }
}

// The fields are reset first and the results gathered in a separate p, so a failed parse leaves
// defaults in everything but the full path.
bool CDeployFileName::ParseFullPath(DeployFileNameParts& parts)
{
    const std::string path = parts.fullPath;
    parts = DeployFileNameParts();
    parts.fullPath = path;

    // The file name starts after the last '/' (position 0 does not count);
    // its last '.' separates the extension, so that a deployment name may
    // hold dots.
    std::size_t dot = std::string::npos;
    std::size_t slash = std::string::npos;
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == '.') {
            if (dot == std::string::npos)
                dot = i;
        } else if (path[i] == '/') {
            slash = i;
            break;
        }
    }
    // Rejecting an empty base name also guarantees b >= 1, which the base[b - 1] reads below rely
    // on.
    if (dot == std::string::npos || slash == std::string::npos || dot == slash + 1)
        return false;
    const std::size_t fileLength = path.size() - slash - 1;
    if (path.size() - dot - 1 != 3)
        return false;

    const std::string dir = path.substr(0, slash + 1);
    const std::string base = path.substr(slash + 1, dot - slash - 1);
    const std::string ext = path.substr(dot + 1);
    const std::size_t b = base.size();

    DeployFileNameParts p;
    p.fullPath = path;
    p.directory = dir;
    p.extension = ext;

    if (Digits(ext, 0, 3)) {
        // The sequence number stands in for the extension.
        p.sequenceNumber = Number(ext, 0, 3);
        // The order of the tests decides the type: ABC001.002 is numbered, ABC001A.002 has a
        // letter, and ABC.002 falls through to plain with the whole base as its name.
        if (Digits(base, b - 3, 3)) {
            p.namingType = DEPLOY_NAME_NUMBERED;
            p.name = base.substr(0, b - 3);
            p.deploymentNumber = Number(base, b - 3, 3);
        } else if (!IsDigit(base[b - 1]) && Digits(base, b - 4, 3)) {
            // The length counts the dot and extension: ABC001A.002 has 11 characters and gets the
            // short type.
            p.namingType = fileLength <= 12 ? DEPLOY_NAME_LETTER : DEPLOY_NAME_LETTER_LONG;
            p.letter = base[b - 1];
            p.name = base.substr(0, b - 4);
            p.deploymentNumber = Number(base, b - 4, 3);
        } else {
            p.namingType = DEPLOY_NAME_PLAIN;
            p.name = base;
        }
        parts = p;
        return true;
    }

    // name + ddd + "_" + ssssss at least (the name may be empty): both
    // number fields must be digits.
    if (b < 10)
        return false;
    const std::size_t u = base.rfind('_');
    // The last underscore must be followed by exactly six digits, hence b - u = 7, and preceded by
    // three. Since b is at least 10 here, u is at least 3.
    if (u == std::string::npos || b - u != 7 || !Digits(base, u + 1, 6) || !Digits(base, u - 3, 3))
        return false;
    p.sequenceNumber = Number(base, u + 1, 6);

    // A '_' four characters before u closes a stamp (collection file) or
    // separates deployment and reprocess numbers (reprocessing file).
    const std::size_t g = u - 4;
    const bool closed = u >= 4 && base[g] == '_';
    // For ABC_20240102T030405_001_000002, u is 23 and g is 19, so the stamp starts at 3 and the
    // name is ABC.
    if (closed && g >= 16 && IsDateStamp(base, g - 16)) {
        p.namingType = DEPLOY_NAME_COLLECT;
        p.name = base.substr(0, g - 16);
        p.dateStamp = base.substr(g - 16, DEPLOY_DATE_STAMP_LENGTH);
        p.deploymentNumber = Number(base, u - 3, 3);
        p.useDate = 1;
    } else if (closed && g >= 3 && Digits(base, g - 3, 3)) {
        // For ABC001_002_000003, u is 10 and g is 6: deployment 1 is read from position 3 and
        // reprocess 2 from position 7.
        p.namingType = DEPLOY_NAME_REPROCESS;
        p.deploymentNumber = Number(base, g - 3, 3);
        p.reprocessNumber = Number(base, g + 1, 3);
        const std::size_t h = g - 4; // the stamp's closing '_', when there is one
        // The stamp is looked for just before the deployment digits. Testing g >= 4 first rules
        // out a wrapped h.
        if (g >= 4 && h >= 16 && IsDateStamp(base, h - 16)) {
            p.name = base.substr(0, h - 16);
            p.dateStamp = base.substr(h - 16, DEPLOY_DATE_STAMP_LENGTH);
            p.useDate = 1;
        } else {
            p.name = base.substr(0, g - 3);
        }
    } else {
        // Without a stamp, the name is what remains after removing three deployment digits, the
        // underscore and six sequence digits, ten characters in all.
        p.namingType = DEPLOY_NAME_COLLECT;
        p.name = base.substr(0, b - 10);
        p.deploymentNumber = Number(base, u - 3, 3);
    }
    parts = p;
    return true;
}

std::string CDeployFileName::GetDeploymentText() const
{
    // The format pads to three digits but does not cut longer numbers; the limit in
    // NextDeploymentNumber keeps stepped values within the field.
    return m_nNamingType == DEPLOY_NAME_PLAIN ? std::string() : FormatText("%03d", m_nDeploymentNumber);
}

std::string CDeployFileName::GetReprocessText() const
{
    return m_nNamingType == DEPLOY_NAME_REPROCESS ? FormatText("%03d", m_nReprocessNumber) : std::string();
}

std::string CDeployFileName::GetSequenceText() const
{
    if (m_nNamingType < DEPLOY_NAME_LETTER || m_nNamingType > DEPLOY_NAME_PLAIN)
        return {};
    return FormatText(IsLongSequenceType(m_nNamingType) ? "%06d" : "%03d", m_nSequenceNumber);
}

std::string CDeployFileName::GetExtensionText() const
{
    // In the short types the sequence number itself is the extension, so the stored extension is
    // not used.
    return IsLongSequenceType(m_nNamingType) ? m_strExtension : GetSequenceText();
}

std::string CDeployFileName::GetLetterText() const
{
    if (m_nNamingType == DEPLOY_NAME_LETTER || m_nNamingType == DEPLOY_NAME_LETTER_LONG)
        return std::string(1, m_cLetter);
    return {};
}

std::string CDeployFileName::FormatDateStamp(const LocalClockReading& t)
{
    return FormatText("_%04d%02d%02dT%02d%02d%02d_", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void CDeployFileName::SetDateStamp()
{
    // The flag is read at this moment, so SetUseDate has to be called before the stamp is taken.
    m_strDateStamp = m_bUseDate ? FormatDateStamp(ReadLocalClock()) : std::string();
}

void CDeployFileName::UseDateStamp(const std::string& stamp)
{
    m_strDateStamp = m_bUseDate ? stamp : std::string();
}

std::string CDeployFileName::GetDateWildcard() const
{
    // Must keep the same 17-character shape as FormatDateStamp, with one question mark for each
    // digit.
    return m_bUseDate ? "_????????T??????_" : std::string();
}

bool CDeployFileName::NextSequenceNumber()
{
    // The limits are the largest numbers that fit three or six digits. Stepping 999 to 1000 would
    // widen a short extension to four characters, which ParseFullPath rejects.
    const int limit = IsLongSequenceType(m_nNamingType) ? DEPLOY_MAX_LONG_SEQUENCE : DEPLOY_MAX_SHORT_SEQUENCE;
    if (m_nSequenceNumber >= limit)
        return false;
    ++m_nSequenceNumber;
    return true;
}

bool CDeployFileName::PrevSequenceNumber()
{
    if (m_nSequenceNumber < 1)
        return false;
    --m_nSequenceNumber;
    return true;
}

bool CDeployFileName::NextDeploymentNumber()
{
    if (m_nNamingType == DEPLOY_NAME_PLAIN || m_nDeploymentNumber >= DEPLOY_MAX_DEPLOYMENT_NUMBER)
        return false;
    ++m_nDeploymentNumber;
    return true;
}

bool CDeployFileName::NextReprocessNumber()
{
    // Steps whatever the naming type is, although the number appears only in reprocessing names.
    if (m_nReprocessNumber > DEPLOY_MAX_REPROCESS_NUMBER - 1)
        return false;
    ++m_nReprocessNumber;
    return true;
}
