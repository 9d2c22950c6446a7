/*
 * Classifies an ensemble by extracting both fixed leaders from it and testing which are present
 * and how they were recorded.
 */
#include "core/DataKind.h"

#include "core/FixedLeader.h"

int DataKindCode(CEns& ens)
{
    CFixedLeader first(TRUE);
    CFixedLeader second(FALSE);
    ens >> first >> second;
    // A narrow band first set with the second also present gives 2 + 1 = 3.
    if (first.IsPresent())
        return (second.IsPresent() ? 2 : 0) + (first.IsNarrowBand() ? 1 : 0);
    if (second.IsPresent())
        return 4 + (second.IsNarrowBand() ? 1 : 0);
    return DATA_KIND_NONE;
}

int DataKindNotBeamFlag(CEns& ens)
{
    CFixedLeader first(TRUE);
    CFixedLeader second(FALSE);
    ens >> first >> second;
    // Without this test the loop would find no beam set and report 1 for an ensemble with no
    // leader.
    if (!first.IsPresent() && !second.IsPresent())
        return 0;
    for (const CFixedLeader* leader : {&first, &second}) {
        if (leader->IsPresent() && (leader->GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_BEAM)
            return 0;
    }
    return 1;
}
