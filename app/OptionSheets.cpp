#include "app/OptionSheets.h"

namespace {

IOptionSheets* g_sheets = nullptr;

} // namespace

IOptionSheets* GetOptionSheets()
{
    return g_sheets;
}

IOptionSheets* SetOptionSheets(IOptionSheets* sheets)
{
    IOptionSheets* previous = g_sheets;
    g_sheets = sheets;
    return previous;
}
