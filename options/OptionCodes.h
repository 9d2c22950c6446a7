#pragma once
// The values of the options that hold a code rather than a number or a flag
// (the heading and tilt sources are in HprSourceCodes.h).

// AdcpSimCollectionType
constexpr int ADCP_SIM_NONE = 0;
constexpr int ADCP_SIM_FAKE_DATA = 1; // a live instrument, its data replaced
constexpr int ADCP_SIM_FILE = 2;      // ensembles replayed from a file

// The ADCP input is simulated, in either way.
constexpr bool IsAdcpSimulation(int simCollectionType)
{
    return simCollectionType == ADCP_SIM_FAKE_DATA || simCollectionType == ADCP_SIM_FILE;
}

// ADCPSetupMethod
constexpr int ADCP_SETUP_OPTIONS = 0;
constexpr int ADCP_SETUP_COMMAND_FILE = 1;
constexpr int ADCP_SETUP_MONITOR = 2; // the instrument pings on its own

// ADCPTimeBetweenEnsemblesSel
constexpr int ENSEMBLE_TIME_AS_FAST_AS_POSSIBLE = 0;
constexpr int ENSEMBLE_TIME_SET = 1; // ADCPTimeBetweenEnsembles apart

// UserDurlinFileType: the recording file the user exit is handed.
constexpr int USER_EXIT_FILE_ENR = 0;
constexpr int USER_EXIT_FILE_ENS = 1;
constexpr int USER_EXIT_FILE_ENX = 2;
constexpr int USER_EXIT_FILE_STA = 3;
constexpr int USER_EXIT_FILE_LTA = 4; // and any other value

// BandwidthType: 0 high resolution (short range, broad band); any other
// value low resolution (long range, narrow band).
constexpr int BANDWIDTH_HIGH_RESOLUTION = 0;
constexpr int BANDWIDTH_LOW_RESOLUTION = 1;

// HdgSensorType, TiltSensorType
constexpr int SENSOR_TYPE_INTERNAL = 0;
constexpr int SENSOR_TYPE_EXTERNAL = 1; // analog gyro

// BeamAngleSrc: any nonzero value takes ManualBeamAngle.
constexpr int BEAM_ANGLE_FROM_LEADER = 0;
constexpr int BEAM_ANGLE_MANUAL = 1;

// RefVelSelect
constexpr int REF_VEL_NONE = 0;
constexpr int REF_VEL_DELTA_POSITION = 1;
constexpr int REF_VEL_SPEED_COURSE = 2;
constexpr int REF_VEL_MADE_GOOD = 3;
constexpr int REF_VEL_BOTTOM_TRACK = 4;
constexpr int REF_VEL_WATER_TRACK = 5;
constexpr int REF_VEL_WATER_LAYER = 6;

// ShipTrack1Source, ShipTrack2Source
constexpr int SHIP_TRACK_NAV = 0;
constexpr int SHIP_TRACK_BOTTOM_TRACK = 1;
constexpr int SHIP_TRACK_REF_LAYER = 2;   // bottom-track water-mass reference layer
constexpr int SHIP_TRACK_WATER_LAYER = 3; // water current profile layer

// ShipTrack1DisplaySelect, ShipTrack2DisplaySelect
constexpr int SHIP_TRACK_LAT_LON = 0;
constexpr int SHIP_TRACK_DISTANCE = 1; // from the initial position

// RadioBtnSelForShipPosition1DataType, RadioBtnSelForShipPosition2DataType:
// the profile set a track's water layer is taken from
constexpr int SHIP_TRACK_BAND_BROAD = 0;
constexpr int SHIP_TRACK_BAND_NARROW = 1;

// ShipTrackDistanceUnit, in the order of the page
constexpr int SHIP_TRACK_UNIT_KM = 0;
constexpr int SHIP_TRACK_UNIT_M = 1;
constexpr int SHIP_TRACK_UNIT_MI = 2;
constexpr int SHIP_TRACK_UNIT_FT = 3;
