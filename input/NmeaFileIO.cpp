#include "input/NmeaFileIO.h"

CNmeaFileIO::CNmeaFileIO() = default;

CNmeaFileIO::~CNmeaFileIO() = default;

int CNmeaFileIO::LinesIn(const void* bytes, int count)
{
    const auto* p = static_cast<const BYTE*>(bytes);
    int lines = 0;
    bool open = false; // bytes since the last line end
    for (int i = 0; i < count; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == count || p[i + 1] != '\n'))) {
            ++lines;
            open = false;
        } else if (p[i] != '\r') {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

bool CNmeaFileIO::Fail()
{
    return CKvFile::Fail();
}

void CNmeaFileIO::ClearError()
{
    ClearState();
}

int CNmeaFileIO::NotGood()
{
    return (IsEof() ? 1 : 0) | (CKvFile::Fail() ? 2 : 0);
}

int CNmeaFileIO::Read(void* buffer, int count)
{
    return CSequencingFile::Read(buffer, count);
}

bool CNmeaFileIO::Write(const void* buffer, int count)
{
    return CSequencingFile::Write(buffer, count);
}

bool CNmeaFileIO::Flush()
{
    return CKvFile::Flush();
}

bool CNmeaFileIO::IsReady()
{
    return CSequencingFile::IsReady();
}

bool CNmeaFileIO::IsFull()
{
    return IsRollOver() && IsFullAfterRollOver();
}

int CNmeaFileIO::GetRecordSize()
{
    return RECORD_SIZE;
}
