// Writes a short recording of a ship steaming east over a varying current:
// the raw ensembles (SimAdcp.enr) and the navigation sentences of the same
// minutes (SimNav.nmr), the files the simulation inputs replay by default.
// The current, and the water as the moving ship meets it, stay below 1 m/s:
// the profile charts' default scale shows them whether or not the display
// takes the ship's motion off.
//   sample_recording FOLDER

#include "tests/support/EnsembleFactory.h"
#include "tests/support/NmeaFeeder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

constexpr int kEnsembles = 120;
constexpr int kSecondsApart = 2;
constexpr int kBins = 25;
constexpr double kShipMmPerSecond = 1200.0; // about 2.3 knots, east
constexpr double kBottomCm = 9000.0;
constexpr double kPi = 3.14159265358979323846;

SHORT Mm(double v)
{
    return static_cast<SHORT>(std::lround(v));
}

// Beam velocities of a 30-degree, four-beam convex head for a motion (x
// starboard, y forward, z up) relative to the instrument.
void ToBeams(double x, double y, double z, SHORT beams[4])
{
    const double s = 0.5, c = std::sqrt(3.0) / 2.0;
    beams[0] = Mm(x * s + z * c);
    beams[1] = Mm(-x * s + z * c);
    beams[2] = Mm(-y * s + z * c);
    beams[3] = Mm(y * s + z * c);
}

EnsembleClock ClockAt(int seconds)
{
    return {24,
            3,
            5,
            static_cast<BYTE>(12 + seconds / 3600),
            static_cast<BYTE>(seconds / 60 % 60),
            static_cast<BYTE>(seconds % 60),
            0};
}

std::string Ensembles()
{
    std::string bytes;
    for (int n = 0; n < kEnsembles; ++n) {
        const int t = n * kSecondsApart;
        EnsembleOptions options;
        options.bins = kBins;
        options.ensembleNumber = static_cast<DWORD>(n + 1);
        options.clock = ClockAt(t);
        // 307 kHz, 30-degree beams, a down-looking convex head.
        options.systemConfig = 0x0202 | 0x0008;
        EnsembleFactory ens(options);
        // Heading 90: forward is east, starboard is south. The current runs
        // east at 0.4 to 0.8 m/s, slower than the ship, which therefore
        // meets the water at under 1 m/s from ahead.
        for (int bin = 0; bin < kBins; ++bin) {
            const double depth = 6.0 + 4.0 * bin;
            const double east = 600.0 + 200.0 * std::sin(depth / 25.0 + t / 40.0);
            const double north = 150.0 * std::cos(depth / 35.0 - t / 60.0);
            SHORT beams[4];
            ToBeams(-north, east - kShipMmPerSecond, 5.0 * std::sin(t / 7.0 + bin), beams);
            ens.BinVelocities(bin, beams[0], beams[1], beams[2], beams[3]);
            for (int beam = 0; beam < 4; ++beam)
                ens.Amplitude(bin, beam, static_cast<BYTE>(180 - 4 * bin + beam));
        }
        SHORT bottom[4];
        ToBeams(0.0, -kShipMmPerSecond, 0.0, bottom);
        for (int beam = 0; beam < 4; ++beam) {
            ens.BottomVelocity(beam, bottom[beam]);
            ens.BottomRange(beam, static_cast<DWORD>(kBottomCm + 300.0 * std::sin(t / 50.0 + beam)));
        }
        const testsupport::Bytes one = ens.Build();
        bytes.append(one.begin(), one.end());
    }
    return bytes;
}

std::string Text(const char* format, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// GGA, VTG and HDT once a second along the same track.
std::string Navigation()
{
    std::string lines;
    const double startLat = 59.5, startLon = 10.5;
    const double metresPerDegreeLon = 111320.0 * std::cos(startLat * kPi / 180.0);
    for (int t = 0; t < kEnsembles * kSecondsApart; ++t) {
        const double lon = startLon + kShipMmPerSecond / 1000.0 * t / metresPerDegreeLon;
        const int hh = 12 + t / 3600, mm = t / 60 % 60, ss = t % 60;
        const double lonMinutes = (lon - std::floor(lon)) * 60.0;
        const std::string time = Text("%02.0f%02.0f%05.2f", hh, mm, ss);
        const std::string lat = Text("%02.0f%07.4f", std::floor(startLat), (startLat - std::floor(startLat)) * 60.0);
        const std::string lonText = Text("%03.0f%07.4f", std::floor(lon), lonMinutes);
        lines +=
            testsupport::NmeaSentence("GPGGA," + time + "," + lat + ",N," + lonText + ",E,1,09,0.9,12.0,M,39.0,M,,");
        lines += testsupport::NmeaSentence(Text("GPVTG,%05.1f,T,,M,%.1f,N,%.1f,K,A", 90.0,
                                                kShipMmPerSecond / 1000.0 * 3600.0 / 1852.0,
                                                kShipMmPerSecond / 1000.0 * 3.6));
        lines += testsupport::NmeaSentence("HEHDT,90.0,T");
    }
    return lines;
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: sample_recording FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (!Write(folder + "SimAdcp.enr", Ensembles()) || !Write(folder + "SimNav.nmr", Navigation())) {
        std::cerr << "sample_recording: cannot write into " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
