/*
 * Checks how the depth covered by a profile is worked out and turned into chart scales. An
 * ensemble built from a few geometry values goes through DepthExtentOf, and the extent it returns
 * goes on to ScalesFromExtent in the same depth unit. A set that lacks its leaders yields an
 * extent of zeros.
 */
#include "display/views/ProfileScales.h"

#include "core/Constants.h"
#include "core/Unit.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

namespace {

CEns Ensemble(SHORT transducerDm, int bins, WORD binLength, WORD bin1Distance)
{
    EnsembleOptions o;
    o.bins = bins;
    o.binLength = binLength;
    o.bin1Distance = bin1Distance;
    EnsembleFactory factory(o);
    // The depth is signed but the factory takes plain words, so the cast keeps the same 16 bits.
    factory.SetWord(DT_VARIABLE_LEADER, 16, static_cast<WORD>(transducerDm));
    CEns ens;
    factory.BuildInto(ens);
    return ens;
}

} // namespace

TEST(ProfileScalesTest, DepthExtentAndScalesOfAFirstEnsemble)
{
    // The top is the transducer depth, and the range is the distance to bin 1 plus the cells: 20
    // cells of 4 m from 6 m give 86. Offsets come in quarters of the span: 60 / 25 rounds to 2,
    // giving 50.
    struct Case {
        SHORT transducerDm;
        int bins;
        WORD binLength, bin1Distance;
        int depthUnit, velUnit;
        double top, range;
        double span, offset, velSpan;
    };
    for (const Case& c : {
             // 30 cells of 1 m below a transducer at 5 m: 32 m, drawn over
             // the next nice span above the nearest (20 m).
             Case{50, 30, 100, 200, DEPTH_UNIT_M, VEL_UNIT_MM_S, 5.0, 32.0, 50.0, 0.0, 1000.0},
             Case{55, 30, 100, 200, DEPTH_UNIT_M, VEL_UNIT_M_S, 5.5, 32.0, 50.0, 0.0, 1.0},
             Case{50, 30, 100, 200, DEPTH_UNIT_CM, VEL_UNIT_KNOTS, 500.0, 3200.0, 5000.0, 0.0, 2.0},
             Case{50, 30, 100, 200, DEPTH_UNIT_FT, VEL_UNIT_FT_S, 16.4041994751, 104.986876, 200.0, 0.0, 5.0},
             // The top rounds to 60 of quarters of 100: kept.
             Case{600, 20, 400, 600, DEPTH_UNIT_M, VEL_UNIT_MM_S, 60.0, 86.0, 100.0, 50.0, 1000.0},
             // 70 rounds up to 75, above the transducer: a quarter lower.
             Case{700, 20, 400, 600, DEPTH_UNIT_M, VEL_UNIT_MM_S, 70.0, 86.0, 100.0, 50.0, 1000.0},
         }) {
        SCOPED_TRACE(std::to_string(c.transducerDm) + " dm, unit " + std::to_string(c.depthUnit));
        CEns ens = Ensemble(c.transducerDm, c.bins, c.binLength, c.bin1Distance);
        const ProfileDepthExtent e = DepthExtentOf(ens, TRUE, c.depthUnit);
        EXPECT_NEAR(e.top, c.top, 1e-6);
        EXPECT_NEAR(e.range, c.range, 1e-5);
        EXPECT_NEAR(e.bottom, c.top + c.range, 1e-5);
        ProfileChartScales scales;
        // A leftover value here shows that the scales reset the velocity offset instead of keeping
        // it.
        scales.m_dVelOffset = 7.0;
        ScalesFromExtent(e, c.depthUnit, c.velUnit, scales);
        EXPECT_DOUBLE_EQ(scales.m_dDepthSpan, c.span);
        EXPECT_DOUBLE_EQ(scales.m_dDepthOffset, c.offset);
        EXPECT_DOUBLE_EQ(scales.m_dVelSpan, c.velSpan);
        EXPECT_EQ(scales.m_dVelOffset, 0.0);
    }
}

TEST(ProfileScalesTest, ASetWithoutItsLeadersCoversNothing)
{
    CEns ens = Ensemble(50, 30, 100, 200);
    // The helper asks for no second set, so its extent stays zero.
    const ProfileDepthExtent second = DepthExtentOf(ens, FALSE, DEPTH_UNIT_M);
    EXPECT_EQ(second.top, 0.0);
    EXPECT_EQ(second.range, 0.0);
    CEns invalid;
    EXPECT_EQ(DepthExtentOf(invalid, TRUE, DEPTH_UNIT_M).bottom, 0.0);
}
