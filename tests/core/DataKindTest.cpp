/*
 * Checks how an ensemble is classified by the fixed leaders it holds. Build turns a KindCase into
 * an ensemble, and the tests compare the code and the not-beam flag computed from it.
 */
#include "core/DataKind.h"

#include "core/Constants.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

namespace {

struct KindCase {
    bool first;
    BYTE firstMode;
    bool second;
    BYTE secondMode;
    int code;
};

CEns Build(const KindCase& c, BYTE firstCoord = 0x00, BYTE secondCoord = 0x00)
{
    EnsembleOptions o;
    o.profilingMode = c.firstMode;
    o.coordTransform = firstCoord;
    o.secondSet = c.second;
    EnsembleFactory f(o);
    // The factory creates the first leader by default, so a case without it has to remove it
    // again.
    if (!c.first)
        f.Remove(DT_FIXED_LEADER);
    // The second leader's bytes are written only when the factory was told to create that set.
    if (c.second) {
        f.SetByte(DT_FIXED_LEADER_2, 16, c.secondMode);
        f.SetByte(DT_FIXED_LEADER_2, 25, secondCoord);
    }
    CEns ens;
    f.BuildInto(ens);
    return ens;
}

} // namespace

TEST(DataKindTest, CodeTellsWhichSetsArePresentAndWhetherTheDecidingOneIsNarrowBand)
{
    // Mode 10 is narrow band and adds one to a base of 0 (first set only), 2 (both) or 4 (second
    // only). When both are present the first decides: modes 1 and 10 give 2, modes 10 and 1 give
    // 3.
    const KindCase cases[] = {
        {true, 1, false, 0, 0},   {true, 10, false, 0, 1}, {true, 1, true, 10, 2}, {true, 10, true, 1, 3},
        {false, 1, true, 1, 4},   {false, 1, true, 10, 5}, {false, 1, false, 0, DATA_KIND_NONE},
    };
    for (const KindCase& c : cases) {
        CEns ens = Build(c);
        EXPECT_EQ(DataKindCode(ens), c.code) << c.first << c.firstMode << c.second << int(c.secondMode);
    }
}

TEST(DataKindTest, NotBeamFlagNeedsEveryPresentSetOutOfBeamCoordinates)
{
    const KindCase both{true, 1, true, 10, 2};
    const KindCase firstOnly{true, 1, false, 0, 0};
    const KindCase none{false, 1, false, 0, DATA_KIND_NONE};
    CEns earthBoth = Build(both, 0x18, 0x18);
    // One set in beam coordinates is enough to clear the flag, and having no set clears it too.
    CEns oneBeam = Build(both, 0x18, 0x00);
    CEns instrument = Build(firstOnly, 0x08);
    CEns beam = Build(firstOnly, 0x00);
    CEns empty = Build(none);
    EXPECT_EQ(DataKindNotBeamFlag(earthBoth), 1);
    EXPECT_EQ(DataKindNotBeamFlag(oneBeam), 0);
    EXPECT_EQ(DataKindNotBeamFlag(instrument), 1);
    EXPECT_EQ(DataKindNotBeamFlag(beam), 0);
    EXPECT_EQ(DataKindNotBeamFlag(empty), 0);
}
