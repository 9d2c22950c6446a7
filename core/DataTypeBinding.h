#pragma once
// The look-up every data-type accessor binds with. An accessor takes a data
// type only when it is long enough for every field the accessor reads or
// writes, so that a short or lying data type is never read past its end.

#include "core/Ens.h"

// The data type of that ID, with its size, when the ensemble's valid flag is
// set and the data type holds at least minSize bytes; null otherwise.
inline BYTE* BindDataType(CEns& ens, WORD id, int minSize, int& size)
{
    size = 0;
    if (!ens.valid_flag())
        return nullptr;
    int n;
    BYTE* p = ens.locate_data_type(id, n);
    if (!p || n < minSize)
        return nullptr;
    size = n;
    return p;
}
