#pragma once
// The option property sheets as the documents open them: "Program Options"
// for editing (modal) and read-only (modeless), and "Display Options". The
// sheets are Qt windows built on the option pages; the application installs
// them at its start (InstallOptionSheets). Without them the documents'
// option commands that need a sheet do nothing. GUI thread only.

#include "platform/Types.h"

class COptions;

class IOptionSheets {
public:
    virtual ~IOptionSheets() = default;
    // True after OK with options that passed validation.
    virtual bool Edit(COptions& options) = 0;
    virtual void ShowOptionsView(COptions& options) = 0;
    virtual void CloseOptionsView(COptions& options) = 0;
    virtual bool IsOptionsViewOpen(const COptions& options) const = 0;
    // `dataKindCode` of the calling frame (-1 without one).
    virtual void EditDisplayOptions(COptions& options, int dataKindCode) = 0;
};

// The sheets in use; null until installed.
IOptionSheets* GetOptionSheets();
// Installs sheets (null removes them) and returns the ones replaced.
IOptionSheets* SetOptionSheets(IOptionSheets* sheets);

// Installs the option store's sheets (COptions::Edit and its neighbours)
// with the option pages' windows; once is enough.
void InstallOptionSheets();
