#include "core/EnsFileIO.h"

#include "core/ByteSum.h"
#include "core/Constants.h"
#include "platform/Endian.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <vector>

namespace {

constexpr BYTE HEADER_BYTE = ENS_HEADER_ID;
// The longest ensemble with its checksum.
constexpr std::int64_t MAX_ENSEMBLE_BYTES = ENS_MAX_BYTE_COUNT + 2;
constexpr int BODY_CHUNK = 1000;

bool PlausibleByteCount(int n)
{
    return n >= ENS_MIN_BYTE_COUNT && n <= ENS_MAX_BYTE_COUNT;
}

} // namespace

CEnsFileIO::CEnsFileIO() = default;

CEnsFileIO::~CEnsFileIO() = default;

bool CEnsFileIO::IsReady()
{
    return CSequencingFile::IsReady();
}

bool CEnsFileIO::IsFull()
{
    // An ensemble file has one writer, which knows the size it wrote.
    return IsFullAfterOwnWrites();
}

int CEnsFileIO::GetRecordSize()
{
    return m_pEns ? m_pEns->length() : 0;
}

void CEnsFileIO::ResetFraming()
{
    m_nState = 0;
    m_nWriteIndex = 0;
    m_nToRead = 0;
}

bool CEnsFileIO::RewindPartialRecord()
{
    // The file is finished but its last frame is not: it was a false start
    // (or a torn write), and what follows its first byte is hunted again.
    if (m_nState == 0 || m_nFrameFile != GetOpenCount())
        return false;
    ResetFraming();
    return SeekTo(m_nFrameStart + 1);
}

std::int64_t CEnsFileIO::SharedRecordEnd(std::int64_t common)
{
    const std::int64_t start = FindEnsembleEndingBefore(common);
    BYTE header[ENS_HEADER_SIZE];
    if (start < 0 || !SeekTo(start) || Read(header, ENS_HEADER_SIZE) != ENS_HEADER_SIZE)
        return 0;
    return start + get_le16(header + 2) + 2;
}

void CEnsFileIO::ShiftFalseStart()
{
    // m_header holds four bytes starting with 0x7F 0x7F. The next frame may
    // begin at its second byte when the third is 0x7F too; otherwise neither
    // the second nor the third can start one, and the fourth may.
    ResetFraming();
    if (m_header[2] == HEADER_BYTE) {
        m_header[0] = m_header[1];
        m_header[1] = m_header[2];
        m_header[2] = m_header[3];
        m_nFrameStart += 1;
        m_nState = 3;
    } else if (m_header[3] == HEADER_BYTE) {
        m_header[0] = m_header[3];
        m_nFrameStart += 3;
        m_nState = 1;
    }
}

int CEnsFileIO::GetNextEnsemble()
{
    if (!IsReady() || !m_pEns)
        return ENS_IO_NOTHING_TO_READ;
    // A frame never continues into another file.
    if (m_nState != 0 && m_nFrameFile != GetOpenCount())
        ResetFraming();
    CEns& ens = *m_pEns;
    ens.set_valid(false);

    // At the end of the bytes: go on when this file has grown meanwhile or is
    // finished and the next one is there; otherwise nothing to read now.
    // A read the system refused (a folder, a failing disk) is no end of the
    // bytes that more waiting could mend: it ends the call.
    auto moreToRead = [this] {
        if (!IsEof() || !IsReady())
            return false;
        if (m_nState != 0 && m_nFrameFile != GetOpenCount())
            ResetFraming();
        return true;
    };

    for (;;) {
        ClearState();
        BYTE byte;
        if (Read(&byte, 1) != 1) {
            if (!moreToRead())
                return ENS_IO_NOTHING_TO_READ;
            continue;
        }
        switch (m_nState) {
        case 0:
            if (byte == HEADER_BYTE) {
                m_header[0] = byte;
                m_nFrameStart = Tell() - 1;
                m_nFrameFile = GetOpenCount();
                m_nState = 1;
            }
            break;
        case 1:
            if (byte == HEADER_BYTE) {
                m_header[1] = byte;
                m_nState = 2;
            } else {
                m_nState = 0;
            }
            break;
        case 2:
            m_header[2] = byte;
            m_nState = 3;
            break;
        case 3: {
            m_header[3] = byte;
            const int n = get_le16(m_header + 2);
            if (!PlausibleByteCount(n)) {
                // A false start: hunt on from the byte after its first 0x7F,
                // among the header bytes at hand rather than by reading them
                // again, so that a run of 0x7F costs one read per byte.
                ShiftFalseStart();
                break;
            }
            BYTE* buffer = ens.alloc_buffer(static_cast<WORD>(n + 2));
            if (!buffer) {
                AfxMessageBox("CEnsFileIO::GetNextEnsemble::***Memory allocation error!", MB_OK);
                ResetFraming();
                SeekTo(m_nFrameStart);
                return ENS_IO_NOTHING_TO_READ;
            }
            std::copy(m_header, m_header + 4, buffer);
            m_nWriteIndex = 4;
            m_nToRead = n - 2;
            m_nState = 4;
            break;
        }
        case 4: {
            BYTE* buffer = ens.buffer();
            if (!buffer || ens.length() != get_le16(m_header + 2) + 2) {
                // The record was replaced under the frame: start it again.
                ResetFraming();
                SeekTo(m_nFrameStart);
                break;
            }
            buffer[m_nWriteIndex++] = byte;
            --m_nToRead;
            bool stalled = false;
            while (m_nToRead > 0 && !stalled) {
                const int wanted = std::min(m_nToRead, BODY_CHUNK);
                const int got = Read(buffer + m_nWriteIndex, wanted);
                m_nWriteIndex += got;
                m_nToRead -= got;
                stalled = got < wanted;
            }
            if (stalled) {
                // The rest of the ensemble is not written yet.
                if (!moreToRead())
                    return ENS_IO_NOTHING_TO_READ;
                break;
            }
            ResetFraming();
            if (ens.byte_sum() == ens.stored_checksum()) {
                ens.check_mark();
                ens.set_valid(true);
                m_nLastLength = ens.length();
                return ENS_IO_READY;
            }
            SeekTo(m_nFrameStart + 1);
            return ENS_IO_CHECKSUM_ERROR;
        }
        default:
            ResetFraming();
            break;
        }
    }
}

std::int64_t CEnsFileIO::FindEnsembleEndingBefore(std::int64_t end)
{
    // Any ensemble ending within MAX_ENSEMBLE_BYTES of `hi` starts in the
    // window [hi - 2 * MAX_ENSEMBLE_BYTES, hi).
    std::vector<BYTE> window;
    for (std::int64_t hi = end; hi > 0; hi -= MAX_ENSEMBLE_BYTES) {
        const std::int64_t lo = std::max<std::int64_t>(0, hi - 2 * MAX_ENSEMBLE_BYTES);
        window.resize(static_cast<std::size_t>(hi - lo));
        if (!SeekTo(lo))
            return -1;
        const int got = Read(window.data(), static_cast<int>(window.size()));
        window.resize(static_cast<std::size_t>(std::max(got, 0)));

        std::int64_t best = -1;
        std::int64_t bestEnd = -1;
        const std::size_t size = window.size();
        for (std::size_t q = 0; q + ENS_HEADER_SIZE <= size; ++q) {
            if (window[q] != HEADER_BYTE || window[q + 1] != HEADER_BYTE)
                continue;
            const int n = get_le16(&window[q + 2]);
            if (!PlausibleByteCount(n) || q + n + 2 > size)
                continue;
            if (ByteSum16(&window[q], n) != get_le16(&window[q + n]))
                continue;
            const std::int64_t e = lo + static_cast<std::int64_t>(q) + n + 2;
            if (e > bestEnd) {
                bestEnd = e;
                best = lo + static_cast<std::int64_t>(q);
            }
        }
        if (best >= 0 && (bestEnd >= hi - MAX_ENSEMBLE_BYTES || lo == 0))
            return best;
        if (lo == 0)
            return -1;
    }
    return -1;
}

int CEnsFileIO::GetPrevEnsemble()
{
    if (!m_pEns || !IsOpen())
        return ENS_IO_NOTHING_TO_READ;
    ResetFraming();
    const CDeployFileName startName = GetDeployFileName();
    const std::string startPath = GetName();
    const std::int64_t p = Tell();
    const std::int64_t length = m_nLastLength;
    const std::int64_t current = std::max<std::int64_t>(p - length, 0);

    // The current ensemble begins at p - length; the part of it before the
    // start of this file lies at the end of the previous one.
    std::int64_t target = p - length;
    std::int64_t carry = 0;
    if (target < 0) {
        carry = p > 0 ? -target : 0;
        target = 0;
    }
    for (;;) {
        const std::int64_t start = FindEnsembleEndingBefore(target);
        if (start >= 0) {
            SeekTo(start);
            return GetNextEnsemble();
        }
        if (!OpenNextFile(true)) {
            if (GetName() != startPath || !IsOpen())
                OpenSequence(startName, GetOpenMode(), IsRollOver());
            SeekTo(current);
            return ENS_IO_NO_EARLIER_FILE;
        }
        target = std::max<std::int64_t>(GetFileSize() - carry, 0);
        carry = 0;
    }
}

bool CEnsFileIO::WriteEnsemble(const CEns& ens)
{
    if (m_bRollOver && IsFull())
        return false;
    if (!ens.buffer() || ens.length() == 0)
        return false;
    if (!CKvFile::Write(ens.buffer(), ens.length()))
        return false;
    return FlushOwnFile();
}
