/*
 * Holds one ensemble as a raw byte buffer and finds, adds and overwrites the data types in it. The
 * buffer runs header, offset table, data types, two-byte mark and two-byte checksum; the header's
 * byte count covers all but the checksum. Look-ups go through locate, which uses an attached
 * CEnsLayout when that is complete and walks the offset table otherwise. Edits finish with
 * layout_changed and then update_checksum, so that cached positions and the trailing bytes agree
 * with the new contents. check_mark has to run before an edit, because its result decides which
 * mark the edit writes.
 */
#include "core/Ens.h"

#include "core/ByteSum.h"
#include "platform/Endian.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr WORD ENS_OBJECT_TAG = 0xA504;
// Written in place of the derived mark when the record's mark did not match,
// so that it keeps not matching through the program's own edits.
constexpr WORD MARK_MISMATCH_XOR = 0xA5A5;
constexpr WORD MARK_SEED = 0x4B56;

} // namespace

// Reads six bytes without a length check, so the caller must have that many at p. Write is its
// mirror image.
EnsembleHeader EnsembleHeader::Read(const BYTE* p)
{
    EnsembleHeader h;
    h.headerId = p[0];
    h.sourceId = p[1];
    h.byteCount = get_le16(p + 2);
    h.spare = p[4];
    h.numDataTypes = p[5];
    return h;
}

void EnsembleHeader::Write(BYTE* p) const
{
    p[0] = headerId;
    p[1] = sourceId;
    put_le16(p + 2, byteCount);
    p[4] = spare;
    p[5] = numDataTypes;
}

CEns::CEns()
    : m_tag(ENS_OBJECT_TAG), m_inUse(1), m_modelCode(0), m_pcPingTime(0.0), m_pHeader(nullptr), m_pBuffer(nullptr),
      m_allocLength(0), m_ensLength(0), m_valid(0), m_largestAlloc(0), m_markMatched(0)
{
}

CEns::CEns(const CEns& other) : CEns()
{
    *this = other;
}

CEns::~CEns()
{
    m_tag = 0;
    m_inUse = 0;
    m_valid = 0;
    free_buffer();
}

// The header pointer refers to the same memory and is not freed separately. The lengths are left
// alone, so callers set them afterwards.
void CEns::free_buffer()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_pHeader = nullptr;
}

CEns& CEns::operator=(const CEns& other)
{
    if (this == &other)
        return *this;
    m_tag = other.m_tag;
    m_inUse = other.m_inUse;
    m_modelCode = other.m_modelCode;
    m_pcPingTime = other.m_pcPingTime;
    m_largestAlloc = other.m_largestAlloc;
    m_markMatched = other.m_markMatched;
    // A buffer of the same size is reused: a stage copies every ensemble.
    const bool reuse = m_pBuffer && other.m_pBuffer && m_allocLength == other.m_allocLength;
    m_allocLength = other.m_allocLength;
    if (!reuse) {
        free_buffer();
        if (other.m_pBuffer) {
            m_pBuffer = new (std::nothrow) BYTE[m_allocLength];
            if (!m_pBuffer) {
                // A failed allocation raises no exception; it leaves an empty ensemble that is
                // neither valid nor in use.
                m_allocLength = 0;
                m_ensLength = 0;
                m_valid = 0;
                m_inUse = 0;
                layout_changed();
                return *this;
            }
            m_pHeader = m_pBuffer;
        }
    }
    if (other.m_pBuffer)
        std::memcpy(m_pBuffer, other.m_pBuffer, m_allocLength);
    m_ensLength = other.m_ensLength;
    m_valid = other.m_valid;
    // The layout pointer is not copied. A layout attached to this ensemble stays attached and is
    // placed again over the new bytes.
    layout_changed();
    return *this;
}

// Gives a zeroed buffer but leaves the valid flag clear, so is_valid_header, add_data_type and
// set_data_type refuse the ensemble until the flag is set again.
BYTE* CEns::alloc_buffer(WORD n)
{
    free_buffer();
    m_valid = 0;
    // At least one byte is requested, so a null result means failure even for n = 0.
    m_pBuffer = new (std::nothrow) BYTE[n > 0 ? n : 1];
    if (!m_pBuffer) {
        m_allocLength = 0;
        m_ensLength = 0;
        layout_changed();
        return nullptr;
    }
    std::memset(m_pBuffer, 0, n);
    m_pHeader = m_pBuffer;
    m_allocLength = n;
    m_ensLength = n;
    m_largestAlloc = std::max(m_largestAlloc, n);
    layout_changed();
    return m_pBuffer;
}

WORD CEns::byte_count() const
{
    return (m_pBuffer && m_ensLength >= ENS_HEADER_SIZE) ? get_le16(m_pBuffer + 2) : 0;
}

int CEns::num_data_types() const
{
    return (m_pBuffer && m_ensLength >= ENS_HEADER_SIZE) ? m_pBuffer[5] : 0;
}

// Gives the raw table entry without testing where it points; data_type_bounds does that. An offset
// of 0 would lie in the header, so it serves as the answer for a bad index.
WORD CEns::data_type_offset(int index) const
{
    const int entry = ENS_HEADER_SIZE + 2 * index;
    if (index < 0 || index >= num_data_types() || entry + 2 > m_ensLength)
        return 0;
    return get_le16(m_pBuffer + entry);
}

WORD CEns::byte_sum() const
{
    if (!m_pBuffer || m_ensLength < 2)
        return 0;
    // The last two bytes hold the checksum itself and are left out; the mark before them is
    // included.
    return ByteSum16(m_pBuffer, m_ensLength - 2);
}

WORD CEns::stored_checksum() const
{
    if (!m_pBuffer || m_ensLength < 2)
        return 0;
    return get_le16(m_pBuffer + m_ensLength - 2);
}

bool CEns::is_valid() const
{
    // The header is tested first, so the whole buffer is summed only for a plausible record.
    return is_valid_header() && byte_sum() == stored_checksum();
}

bool CEns::is_valid_header() const
{
    if (!m_valid || !m_pBuffer || m_ensLength < ENS_HEADER_SIZE)
        return false;
    const int n = byte_count();
    if (n < ENS_MIN_BYTE_COUNT || n > ENS_MAX_BYTE_COUNT)
        return false;
    return m_pBuffer[0] == ENS_HEADER_ID && m_pBuffer[1] == ENS_HEADER_ID;
}

int CEns::data_area_end() const
{
    // The data types end where the origin mark begins (N - 2). A byte count
    // that claims more than the buffer holds is cut back to the buffer.
    const int n = std::min<int>(byte_count(), static_cast<int>(m_ensLength) - 2);
    // A byte count of 100 in a 102-byte buffer gives 98; a claimed 500 is cut to 100 and gives 98
    // too. The result may be negative for a tiny record, which callers reject because the table
    // then ends beyond it.
    return n - 2;
}

bool CEns::data_type_bounds(int index, int& begin, int& end) const
{
    const int count = num_data_types();
    if (index < 0 || index >= count)
        return false;
    const int limit = data_area_end();
    const int tableEnd = ENS_HEADER_SIZE + 2 * count;
    if (tableEnd > limit)
        return false;
    begin = get_le16(m_pBuffer + ENS_HEADER_SIZE + 2 * index);
    // No sizes are stored: a data type ends where the next entry begins, and the last one ends at
    // the mark. With a byte count of 50 and offsets 10 and 30, the bounds are 10 to 30 and 30 to
    // 48.
    end = (index + 1 < count) ? get_le16(m_pBuffer + ENS_HEADER_SIZE + 2 * (index + 1)) : limit;
    // Requires room for the two-byte ID and keeps the data type clear of the table and the mark.
    return begin >= tableEnd && begin + 2 <= end && end <= limit;
}

// When two data types share an ID, the first in table order is found, with or without a layout.
bool CEns::locate(WORD id, int& begin, int& end) const
{
    if (m_pLayout && m_pLayout->m_bComplete)
        return m_pLayout->Find(id, begin, end);
    if (!m_pBuffer)
        return false;
    // One walk of the table; the bounds are those data_type_bounds checks.
    const int count = num_data_types();
    const int limit = data_area_end();
    const int tableEnd = ENS_HEADER_SIZE + 2 * count;
    if (count == 0 || tableEnd > limit)
        return false;
    const BYTE* table = m_pBuffer + ENS_HEADER_SIZE;
    int from = get_le16(table);
    for (int i = 0; i < count; ++i) {
        const int to = (i + 1 < count) ? get_le16(table + 2 * (i + 1)) : limit;
        // An entry with bad bounds is skipped rather than ending the walk, so later data types can
        // still be found.
        if (from >= tableEnd && from + 2 <= to && to <= limit && get_le16(m_pBuffer + from) == id) {
            begin = from;
            end = to;
            return true;
        }
        from = to;
    }
    return false;
}

const BYTE* CEns::find_data_type(WORD id, WORD* pOffset) const
{
    if (pOffset)
        *pOffset = 0;
    int begin, end;
    if (!locate(id, begin, end))
        return nullptr;
    if (pOffset)
        *pOffset = static_cast<WORD>(begin);
    return m_pBuffer + begin;
}

BYTE* CEns::find_data_type(WORD id, WORD* pOffset)
{
    return const_cast<BYTE*>(static_cast<const CEns*>(this)->find_data_type(id, pOffset));
}

WORD CEns::data_type_size(WORD id) const
{
    int begin, end;
    return locate(id, begin, end) ? static_cast<WORD>(end - begin) : 0;
}

const BYTE* CEns::locate_data_type(WORD id, int& size) const
{
    int begin, end;
    if (!locate(id, begin, end)) {
        size = 0;
        return nullptr;
    }
    size = end - begin;
    return m_pBuffer + begin;
}

BYTE* CEns::locate_data_type(WORD id, int& size)
{
    return const_cast<BYTE*>(static_cast<const CEns*>(this)->locate_data_type(id, size));
}

// A complete layout answers from stored IDs and bounds without rereading the buffer, so this must
// follow every change to the offset table, the byte count or a data type's ID.
void CEns::layout_changed()
{
    if (m_pLayout)
        m_pLayout->Place();
}

void CEns::add_data_type(const BYTE* bytes, WORD length)
{
    if (!m_valid || !m_pBuffer)
        return;
    const int oldLen = m_ensLength;
    const int n = num_data_types();
    const int tableEnd = ENS_HEADER_SIZE + 2 * n;
    // The old data types must lie between the offset table and the mark.
    if (tableEnd > oldLen - 4)
        return;
    // The extra two bytes are the new offset table entry. Adding 20 bytes to a 100-byte record
    // gives 122: the new data type fills 98 to 118, followed by mark and checksum.
    const int newLen = oldLen + length + 2;
    BYTE* newBuf = nullptr;
    // The data type count is a single byte in the header, so a 256th data type cannot be recorded.
    if (newLen - 2 <= ENS_MAX_BYTE_COUNT && n < 255)
        newBuf = new (std::nothrow) BYTE[newLen];
    if (!newBuf) {
        AfxMessageBox("CEns::add_data_type::Memory allocation error!", MB_OK);
        return;
    }
    std::memcpy(newBuf, m_pBuffer, tableEnd);
    put_le16(newBuf + tableEnd, static_cast<WORD>(oldLen - 2));
    // The old data types move up by two bytes to make room for the new entry. The old mark and
    // checksum are not copied; update_checksum writes new ones at the end.
    std::memcpy(newBuf + tableEnd + 2, m_pBuffer + tableEnd, oldLen - 4 - tableEnd);
    if (length > 0)
        std::memcpy(newBuf + oldLen - 2, bytes, length);
    put_le16(newBuf + 2, static_cast<WORD>(oldLen + length));
    // Freed only after the copying, so bytes may point into this ensemble's own buffer.
    free_buffer();
    m_pBuffer = newBuf;
    m_pHeader = newBuf;
    m_ensLength = static_cast<WORD>(newLen);
    // Only the old entries are shifted by two; the new one was already written with its final
    // offset.
    for (int i = 0; i < n; ++i) {
        BYTE* entry = m_pBuffer + ENS_HEADER_SIZE + 2 * i;
        put_le16(entry, static_cast<WORD>(get_le16(entry) + 2));
    }
    m_pBuffer[5] = static_cast<BYTE>(n + 1);
    m_allocLength = static_cast<WORD>(newLen);
    m_largestAlloc = std::max(m_largestAlloc, m_allocLength);
    layout_changed();
    update_checksum();
}

void CEns::set_data_type(WORD id, const BYTE* bytes, WORD length)
{
    if (!m_valid)
        return;
    BYTE* dest = find_data_type(id);
    if (!dest)
        return;
    // Never write past the data type, whatever length the caller passes.
    const WORD size = data_type_size(id);
    // A shorter input leaves the rest of the data type as it was, and the size in the record does
    // not change.
    std::memcpy(dest, bytes, std::min(length, size));
    // The bytes may give the data type another ID.
    layout_changed();
    update_checksum();
}

WORD CEns::derive_mark() const
{
    // A fold of the header bytes and the first data type's ID.
    if (!m_pBuffer || m_ensLength < ENS_HEADER_SIZE)
        return MARK_SEED;
    WORD mark = MARK_SEED;
    // Rotates the 16-bit mark left by three, so that 0x8001 becomes 0x000C, then mixes in one
    // byte. The rotation makes the result depend on the order of the bytes.
    auto fold = [&mark](BYTE b) { mark = static_cast<WORD>(((mark << 3) | (mark >> 13)) ^ b); };
    for (int i = 0; i < ENS_HEADER_SIZE; ++i)
        fold(m_pBuffer[i]);
    int begin, end;
    if (data_type_bounds(0, begin, end)) {
        fold(m_pBuffer[begin]);
        fold(m_pBuffer[begin + 1]);
    }
    return mark;
}

// Records whether the stored mark matches, and returns the derived value, not the outcome. Run
// after an edit, it would judge the mark update_checksum wrote.
WORD CEns::check_mark()
{
    const WORD derived = derive_mark();
    m_markMatched = (m_pBuffer && m_ensLength >= 4 && get_le16(m_pBuffer + m_ensLength - 4) == derived) ? 1 : 0;
    return derived;
}

void CEns::update_checksum()
{
    if (!m_pBuffer || m_ensLength < 4)
        return;
    const WORD derived = derive_mark();
    // The mark goes in first because the checksum on the next line covers it. The XOR with a
    // nonzero constant guarantees a value different from the derived one.
    put_le16(m_pBuffer + m_ensLength - 4, m_markMatched ? derived : static_cast<WORD>(derived ^ MARK_MISMATCH_XOR));
    put_le16(m_pBuffer + m_ensLength - 2, byte_sum());
}

bool CEns::firmware_version_valid() const
{
    const std::string& t = m_firmwareVersion;
    if (t.empty() || t.front() == '.' || t.back() == '.')
        return false;
    if (t.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    // One dot that is neither first nor last leaves at least one digit on both sides, as
    // firmware_major and firmware_minor need.
    return std::count(t.begin(), t.end(), '.') == 1;
}

namespace {

// Expects digits only, which firmware_version_valid has established for both callers. Leading
// zeros are lost, so 05 gives 5.
int ParseDecimal(const std::string& text, size_t from, size_t to)
{
    long value = 0;
    for (size_t i = from; i < to; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

} // namespace

int CEns::firmware_major() const
{
    if (!firmware_version_valid())
        return -1;
    return ParseDecimal(m_firmwareVersion, 0, m_firmwareVersion.find('.'));
}

int CEns::firmware_minor() const
{
    if (!firmware_version_valid())
        return -1;
    const size_t dot = m_firmwareVersion.find('.');
    return ParseDecimal(m_firmwareVersion, dot + 1, m_firmwareVersion.size());
}

// Attaches itself only when the ensemble has no layout yet. A nested one stays idle and look-ups
// keep using the outer one.
CEnsLayout::CEnsLayout(CEns& ens) : m_ens(ens)
{
    if (ens.m_pLayout)
        return;
    m_bHeld = true;
    ens.m_pLayout = this;
    Place();
}

CEnsLayout::~CEnsLayout()
{
    // Only the holder detaches, so the end of a nested layout does not switch off the outer one.
    // The holder must be destroyed before its ensemble.
    if (m_bHeld)
        m_ens.m_pLayout = nullptr;
}

void CEnsLayout::Place()
{
    m_nPlaced = 0;
    // Cleared first, so that each early return below leaves the layout incomplete and locate walks
    // the table instead.
    m_bComplete = false;
    const int count = m_ens.num_data_types();
    if (count > MAX_PLACED)
        return;
    int placedEnd = 0;
    for (int i = 0; i < count; ++i) {
        int begin, end;
        // A bad entry is left out here just as the walk in locate passes over it, so both give the
        // same answers.
        if (!m_ens.data_type_bounds(i, begin, end))
            continue;
        // Data types that overlap (a table whose offsets do not rise) could
        // change each other's ID through their fields: such a record is
        // walked at every look-up.
        if (begin < placedEnd)
            return;
        // With offsets 10, 30 and 15 and a limit of 48, the first spans 10 to 30, the second is
        // refused, and the third begins at 15, inside the first.
        placedEnd = end;
        m_placed[m_nPlaced++] = {get_le16(m_ens.m_pBuffer + begin), static_cast<WORD>(begin), static_cast<WORD>(end)};
    }
    m_bComplete = true;
}

bool CEnsLayout::Find(WORD id, int& begin, int& end) const
{
    for (int i = 0; i < m_nPlaced; ++i) {
        if (m_placed[i].id == id) {
            begin = m_placed[i].begin;
            end = m_placed[i].end;
            return true;
        }
    }
    return false;
}
