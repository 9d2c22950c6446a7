#pragma once
// The navigation block of a navigation record with the operations that
// read, write and interpret it. CKvNav (KvNav.h) derives from it and adds
// the accumulators that build a block from NMEA samples.

#include "core/Ens.h"
#include "core/NavBlock.h"

// WGS-84 radii of curvature at a latitude, in metres per radian.
double MeridianRadius(double latitudeDegrees);
double PrimeVerticalRadius(double latitudeDegrees);

class CKvNavBlock {
public:
    // A zeroed block with the source mask of a block built from nothing.
    CKvNavBlock();
    virtual ~CKvNavBlock() = default;
    CKvNavBlock(const CKvNavBlock&) = default;
    CKvNavBlock& operator=(const CKvNavBlock&) = default;

    // Set while the record holds a block: from construction, and after a
    // binding that found data type 0x2000.
    bool IsPresent() const { return m_bPresent != 0; }
    const NavBlock& GetNavBlock() const { return m_nav; }
    NavBlock& GetNavBlock() { return m_nav; }

    // Copies the block over the ensemble's data type 0x2000; false when the
    // ensemble has none (or one too short to take it).
    bool WriteToEnsemble(CEns& ens) const;

    void GetFirstFixDate(int& year, int& month, int& day) const;
    void SetFirstFixDate(int year, int month, int day);
    // Stores the validity word with its summary bit recomputed, and the mask.
    void SetNavFlags(WORD validity, WORD mask);

    // m/s, stored as mm/s.
    void SetSpeedMadeGood(double metresPerSecond);
    void SetNorthMadeGood(double metresPerSecond);
    void SetEastMadeGood(double metresPerSecond);
    // Degrees; a negative angle wraps into the upper half (-90 reads as 270).
    void SetDirectionMadeGood(double degrees);

    // Velocity from the first to the last fix of the block, m/s; false with
    // zeros unless both fixes are valid and time passed between them.
    bool GetDeltaPosVelocity(double& east, double& north) const;
    // Speed and direction made good as components, m/s; false (outputs
    // 10000) unless valid and below 20 m/s.
    bool GetSpeedDirMadeGood(double& east, double& north) const;
    // Ship speed along the first (else the second) course, m/s; false
    // (outputs 10000) unless speed and a course are valid.
    bool GetSpeedVelocity(double& east, double& north) const;

    // North and east metres of a latitude and longitude difference at a
    // latitude (WGS-84); the longitude difference is wrapped first.
    static bool DegreesToMetres(double dLat, double dLon, double latitude, double& north, double& east);

protected:
    friend CEns& operator>>(CEns& ens, CKvNavBlock& nav);

    BYTE m_bPresent;
    NavBlock m_nav;
};

// Copies the ensemble's navigation block into the record; returns the
// ensemble so that bindings chain.
CEns& operator>>(CEns& ens, CKvNavBlock& nav);
