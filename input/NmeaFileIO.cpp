#include "input/NmeaFileIO.h"

CNmeaFileIO::CNmeaFileIO() = default;

CNmeaFileIO::~CNmeaFileIO() = default;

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
