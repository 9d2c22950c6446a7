#pragma once
// The windows of the option sheets. The option store decides what an edit
// or a view does (flags, snapshot, validation, saving: COptions::Edit and
// its neighbours); the GUI, which builds the sheets on the option pages,
// installs these windows to show them. Without them nothing is shown and an
// edit changes nothing. GUI thread only.

class COptions;

class IOptionSheetWindows {
public:
    virtual ~IOptionSheetWindows() = default;
    // "Program Options", modal, opening on the page of
    // options.m_OptionsSheet.m_nStartPage (the first page when that page is
    // not on the sheet); true when closed with OK.
    virtual bool ShowProgramOptions(COptions& options) = 0;
    // Replaces the options' modeless "Program Options" view with a new one;
    // false when it cannot be made.
    virtual bool ShowOptionsView(COptions& options) = 0;
    // Destroys the options' view when one is open.
    virtual void CloseOptionsView(const COptions& options) = 0;
    virtual bool IsOptionsViewOpen(const COptions& options) const = 0;
    // "Display Options", modal, for the data kind of the calling frame.
    virtual void ShowDisplayOptions(COptions& options, int dataKindCode) = 0;
};

// The windows in use; null until installed.
IOptionSheetWindows* GetOptionSheetWindows();
// Installs windows (null removes them) and returns the ones replaced.
IOptionSheetWindows* SetOptionSheetWindows(IOptionSheetWindows* windows);
