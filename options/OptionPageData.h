#pragma once
// What every option page keeps apart from its values: the read-only mode
// and the links to the NMEA input enables that the navigation and
// transformation pages need for their port lists. The GUI pages show and
// edit these objects; the threads read the values directly.

#include "platform/Types.h"

class COptionPageData {
public:
    // The enables an NMEA port choice list looks at, in this order.
    enum NmeaPortEnable {
        NMEA1_SERIAL,
        NMEA2_SERIAL,
        NMEA3_SERIAL,
        NMEA1_NETWORK,
        NMEA2_NETWORK,
        NMEA3_NETWORK,
        NMEA_SIMULATED,
        NMEA_PORT_ENABLE_COUNT
    };

    BOOL m_bReadOnly = FALSE;
    const BOOL* m_pNmeaPortEnables[NMEA_PORT_ENABLE_COUNT] = {};
};
