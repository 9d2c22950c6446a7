#pragma once
// NMEA lines and 10-byte Simrad attitude records framed out of a byte stream
// (a serial port, a network port or a raw NMEA file). A record that has only
// partly arrived stays in the buffer until the rest comes.

#include "core/Io.h"
#include "core/NavInputs.h"
#include "input/Nmea.h"
#include "platform/Types.h"

#include <span>

// What a stream carries (CNmeaIO::SetDataType).
enum NmeaDataType : int {
    NMEA_DATA_UNKNOWN = 0,
    NMEA_DATA_MIXED = 1, // both kinds on one port: nothing is taken
    NMEA_DATA_TEXT = 2,
    NMEA_DATA_SIMRAD = 3,
};

// The binary attitude record: status, 0x90, then roll, pitch, heave and
// heading as little-endian 16-bit numbers.
struct SimradAttitudeRecord {
    static constexpr int SIZE = 10;
    static constexpr BYTE SYNC = 0x90;

    // A status byte that may begin a record: 0x00 or 0x90 to 0xAF.
    static bool IsStatus(BYTE status) { return status == 0x00 || (status >= 0x90 && status <= 0xAF); }
    // SIZE bytes within the ranges of every field.
    static bool IsValid(const BYTE* p);
    // Roll, pitch and heading in degrees, all three valid, for the statuses
    // that carry an attitude (0x90 to 0x99); false and untouched otherwise.
    static bool Decode(const BYTE* p, CPitchRollHdg& attitude);
};

// Where a line or record lies in a buffer.
struct NmeaFrame {
    enum Status { NONE, PARTIAL, COMPLETE };
    Status status = NONE;
    int start = -1; // its first byte ("$" or the status byte)
    int length = 0; // bytes through its end, when complete
    int textLength = 0; // a line's bytes before its end characters
};

class CNmeaIO : public CIo {
public:
    static constexpr int BUFFER_SIZE = 1024;

    CNmeaIO();
    ~CNmeaIO() override;
    CNmeaIO(const CNmeaIO&) = delete;
    CNmeaIO& operator=(const CNmeaIO&) = delete;

    // Appends what the source has to buffer[position..size) and advances the
    // position; stamps the PC time of the read. 0 when the source is not ready.
    int ReadChunk(BYTE* buffer, int size, int& position);

    // The kind of the first complete line or valid Simrad record found: 2 for
    // a line, 3 for a record, 0 for none.
    static int DetectDataType(const BYTE* bytes, int count);
    // A candidate record at `bytes`: its length when it is a valid Simrad
    // record or a complete "$PADCP," line, 0 while the bytes so far may still
    // become one, -1 when they cannot.
    static int CheckRecord(const BYTE* bytes, int count);
    // The first line from `from` on: "$" up to LF, or CR with the LF after
    // it when that is in the buffer. NUL, a second "$" or a byte of 0x90 or
    // above rule a candidate out. The line's text stops before its CR or LF,
    // so that it reads the same however the reads cut the stream (an LF
    // that comes after its CR in a later read is passed over as no line).
    static NmeaFrame FindLine(std::span<const BYTE> bytes, int from = 0);
    // The first Simrad record or "$PADCP," line from `from` on.
    static NmeaFrame FindRecord(std::span<const BYTE> bytes, int from = 0);

    // The next record of the stream, by the data type: a valid line (type 2),
    // a "$PADCP" line (type 0), a decoded Simrad record or a valid "$PADCP"
    // line (type 3). A line is left in GetNmea() with the attitude flags
    // cleared; a record in GetPitchRollHdg() with the sentence emptied.
    // Reads once from the source when the buffer holds none; `newBytes`
    // tells whether bytes came.
    bool ReadSentence(bool& newBytes);

    void SetDataType(int type) { m_nDataType = type; }
    int GetDataType() const { return m_nDataType; }
    CNmea& GetNmea() { return m_nmea; }
    const CNmea& GetNmea() const { return m_nmea; }
    const CPitchRollHdg& GetPitchRollHdg() const { return m_attitude; }
    // Seconds since 1970 of the last ReadChunk.
    double GetPcTime() const { return m_dPcTime; }
    // The bytes held, waiting to complete a record.
    std::span<const BYTE> GetHeldBytes() const { return {m_buffer, static_cast<size_t>(m_nCount)}; }

private:
    // Takes records from the buffer until one counts (true); when none is
    // complete, drops what cannot begin one.
    bool TakeRecord();
    void Remove(int count);

    double m_dPcTime = 0.0;
    BYTE m_buffer[BUFFER_SIZE] = {};
    int m_nCount = 0;
    int m_nDataType = NMEA_DATA_UNKNOWN;
    CNmea m_nmea;
    CPitchRollHdg m_attitude;
};
