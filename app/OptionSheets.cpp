/*
 * Holds the one pointer through which documents reach the option sheets, and the standard
 * implementation, which forwards to the COptions it is given. The pointer does not own its target,
 * so whoever installs sheets must keep them alive while they are in use.
 */
#include "app/OptionSheets.h"

#include "options/Options.h"
#include "options/pages/OptionsSheet.h"

namespace {

IOptionSheets* g_sheets = nullptr;

// The documents' sheets are the option store's own.
class COptionStoreSheets : public IOptionSheets {
public:
    bool Edit(COptions& options) override { return options.Edit(); }
    void ShowOptionsView(COptions& options) override { options.ShowOptionsView(); }
    void CloseOptionsView(COptions& options) override { options.CloseOptionsView(); }
    bool IsOptionsViewOpen(const COptions& options) const override { return options.IsOptionsViewOpen(); }
    void EditDisplayOptions(COptions& options, int dataKindCode) override
    {
        options.EditDisplayOptions(dataKindCode);
    }
};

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

void InstallOptionSheets()
{
    // Every document's options, and so every view, is gone before these.
    static COptionSheetWindows windows;
    // Function statics, so a repeated call installs the same two objects again.
    static COptionStoreSheets sheets;
    SetOptionSheetWindows(&windows);
    SetOptionSheets(&sheets);
}
