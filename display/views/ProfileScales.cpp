/*
 * Measures the depths an ensemble's profile covers and picks chart scales that hold them. Both
 * steps must be given the same depthUnit, as the extent carries no unit of its own.
 */
#include "display/views/ProfileScales.h"

#include "core/FixedLeader.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"

ProfileDepthExtent DepthExtentOf(CEns& ens, BOOL firstSet, int depthUnit)
{
    CFixedLeader fixed(firstSet);
    CVariableLeader variable(firstSet);
    ens >> fixed >> variable;
    if (!fixed.IsPresent() || !variable.IsPresent())
        return {};
    const double f = CUnitDepth().GetFactor(DEPTH_UNIT_CM, depthUnit);
    // The transducer depth is stored in decimetres.
    const double transducer = variable.GetTransducerDepth() * 10.0;
    // Summed in centimetres: 30 bins of 100, a first-bin distance of 150 and a transducer at 50 dm
    // give 3000 + 150 + 500 = 3650.
    const double bottom =
        fixed.GetBinCount() * static_cast<double>(fixed.GetBinLength()) + fixed.GetBin1Distance() + transducer;
    ProfileDepthExtent e;
    e.top = transducer * f;
    e.bottom = bottom * f;
    e.range = e.bottom - e.top;
    return e;
}

void ScalesFromExtent(const ProfileDepthExtent& extent, int depthUnit, int velUnit, ProfileChartScales& scales)
{
    const CUnitDepth depth;
    double span = depth.NearestScale(extent.range, depthUnit);
    if (span < extent.range)
        span = depth.NextScaleUp(span, depthUnit);
    double offset = RoundToQuarterStep(extent.top, span);
    // Rounding to the nearest quarter step can go past the top and cut off the shallowest depths.
    if (offset > extent.top)
        offset = QuarterStepBelow(offset, span);
    scales.m_dDepthSpan = span;
    scales.m_dDepthOffset = offset;
    scales.m_dVelSpan = CUnitVel().GetDefaultScale(velUnit);
    scales.m_dVelOffset = 0.0;
}
