#pragma once
// One binary ensemble held as its bytes, with the facts that travel with it
// inside the program (instrument model, firmware text, PC ping time, validity).

#include "core/Constants.h"
#include "platform/Types.h"

#include <string>

// The six header bytes of an ensemble, decoded.
struct EnsembleHeader {
    BYTE headerId = 0;    // 0x7F
    BYTE sourceId = 0;    // 0x7F
    WORD byteCount = 0;   // N: length without the two checksum bytes
    BYTE spare = 0;
    BYTE numDataTypes = 0;

    static EnsembleHeader Read(const BYTE* p);
    void Write(BYTE* p) const;
};

class CEnsLayout;

class CEns {
public:
    CEns();
    CEns(const CEns& other);
    ~CEns();
    // Deep copy; the target keeps its own firmware version text.
    CEns& operator=(const CEns& other);

    BYTE* alloc_buffer(WORD n);

    bool is_valid() const;
    // is_valid without the checksum, for a record its reader has already
    // checked: the valid flag and a plausible header.
    bool is_valid_header() const;
    WORD byte_sum() const;
    WORD stored_checksum() const;

    // The first data type whose ID matches, with its offset; null and 0 when
    // none matches or its offset entry does not lie inside the ensemble.
    BYTE* find_data_type(WORD id, WORD* pOffset = nullptr);
    const BYTE* find_data_type(WORD id, WORD* pOffset = nullptr) const;
    BYTE* get_data_type(WORD id) { return find_data_type(id); }
    const BYTE* get_data_type(WORD id) const { return find_data_type(id); }
    WORD data_type_size(WORD id) const;
    // The first data type whose ID matches, with its size in bytes, found in
    // one look-up; null and size 0 when none matches.
    BYTE* locate_data_type(WORD id, int& size);
    const BYTE* locate_data_type(WORD id, int& size) const;

    void add_data_type(const BYTE* bytes, WORD length);
    void set_data_type(WORD id, const BYTE* bytes, WORD length);

    void update_checksum();
    WORD check_mark();
    WORD derive_mark() const;

    void set_firmware_version(const std::string& text) { m_firmwareVersion = text; }
    const std::string& firmware_version() const { return m_firmwareVersion; }
    bool firmware_version_valid() const;
    int firmware_major() const;
    int firmware_minor() const;

    // Facts set by the readers and writers of ensembles.
    void set_valid(bool valid) { m_valid = valid ? 1 : 0; }
    bool valid_flag() const { return m_valid != 0; }
    void set_mark_matched(bool matched) { m_markMatched = matched ? 1 : 0; }
    bool mark_matched() const { return m_markMatched != 0; }
    void set_model_code(int code) { m_modelCode = code; }
    int model_code() const { return m_modelCode; }
    void set_pc_ping_time(double seconds) { m_pcPingTime = seconds; }
    double pc_ping_time() const { return m_pcPingTime; }
    bool in_use() const { return m_inUse != 0; }

    BYTE* buffer() { return m_pBuffer; }
    const BYTE* buffer() const { return m_pBuffer; }
    WORD length() const { return m_ensLength; }
    WORD allocated_length() const { return m_allocLength; }
    WORD largest_allocation() const { return m_largestAlloc; }

    // Header fields straight from the buffer; 0 without a buffer.
    WORD byte_count() const;
    int num_data_types() const;
    WORD data_type_offset(int index) const;

private:
    friend class CEnsLayout;

    // Bounds of data type i when its offsets lie inside the ensemble.
    bool data_type_bounds(int index, int& begin, int& end) const;
    int data_area_end() const;
    // The bounds of the first data type of that ID; false when none matches.
    bool locate(WORD id, int& begin, int& end) const;
    // Called after every change of the bytes that place the data types.
    void layout_changed();
    void free_buffer();

    WORD m_tag;
    BYTE m_inUse;
    int m_modelCode;
    std::string m_firmwareVersion;
    double m_pcPingTime;
    BYTE* m_pHeader;
    BYTE* m_pBuffer;
    WORD m_allocLength;
    WORD m_ensLength;
    BYTE m_valid;
    WORD m_largestAlloc;
    int m_markMatched;
    // The layout held on this record, if any; never copied with it.
    CEnsLayout* m_pLayout = nullptr;
};

// The data types of one ensemble, placed once. While one is held on a record
// (a stage working through one ensemble), the record's look-ups search it
// instead of walking the offset table again. The record places its data
// types again itself whenever its own operations move them (alloc_buffer,
// add_data_type, set_data_type, assignment); whoever rewrites the header,
// the offset table or a data type's ID through buffer() holds none
// meanwhile. A second layout on the same record leaves the first in charge.
class CEnsLayout {
public:
    explicit CEnsLayout(CEns& ens);
    ~CEnsLayout();
    CEnsLayout(const CEnsLayout&) = delete;
    CEnsLayout& operator=(const CEnsLayout&) = delete;

private:
    friend class CEns;
    static constexpr int MAX_PLACED = 32;
    struct Placed {
        WORD id;
        WORD begin;
        WORD end;
    };

    // A record with more data types than MAX_PLACED, or with data types
    // that overlap, is left incomplete: its look-ups walk the table.
    void Place();
    // The bounds of the first placed data type of that ID.
    bool Find(WORD id, int& begin, int& end) const;

    CEns& m_ens;
    bool m_bHeld = false;
    bool m_bComplete = false;
    int m_nPlaced = 0;
    Placed m_placed[MAX_PLACED];
};

inline bool is_bad_value(SHORT value) { return static_cast<WORD>(value) == BAD_VALUE_16; }
inline bool is_bad_value(WORD value) { return value == BAD_VALUE_16; }
inline void set_bad_value(SHORT& value) { value = static_cast<SHORT>(BAD_VALUE_16); }
inline void set_bad_value(WORD& value) { value = BAD_VALUE_16; }
