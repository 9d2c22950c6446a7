#pragma once
// The base of every option page. A page shows and edits the values of one
// page object of the option store (options/OptionPages.h, CommPP2.h), which
// the worker threads read without the page. The base adds the read-only mode
// of the options view, the links to the NMEA input enables that the port
// lists of the navigation and transformation pages need, and the control
// operations by id that all pages use.
//
// A read-only page loads its controls as usual, disables what edits a value
// (DisableControls) and never writes back: its saving data exchange and its
// Apply do nothing, whatever the sheet asks.
//
// A page has its layout in res/dialogs/options.inc and its ids in
// options/pages/PageIds.h; it binds its handlers with MapNotify in its
// constructor, exchanges its object's members in DoDataExchange (a range
// refused there keeps the user on the page), calls the base OnInitDialog
// first and lists its editing controls in DisableControls.

#include "options/OptionPageData.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PropertyPage.h"

#include <string>

class CKvPropPg : public CPropertyPage {
public:
    CKvPropPg(UINT templateId, COptionPageData& data);

    // The page's data's flag: set by the option store (Edit for some pages
    // while reprocessing, the options view for all).
    BOOL& ReadOnly;
    // Serial enables of NMEA inputs 1 to 3, network enables of 1 to 3,
    // NMEAFakeDataEnable; null links count as off.
    const BOOL* (&NmeaPortEnables)[COptionPageData::NMEA_PORT_ENABLE_COUNT];

    // The page's values are acceptable; the base says no.
    virtual bool ValidatePage();
    // Disables every control that edits a value; the base has none.
    virtual void DisableControls();

    // A read-only page only loads.
    BOOL UpdateData(BOOL saveAndValidate = TRUE) override;
    // A read-only page stores nothing.
    BOOL OnApply() override;

    // --- Control operations by id. A check box's wanted state is checked,
    // or clear when `invert` is set. ---
    bool IsChecked(int id) const;
    void SetCheck(int id, int state);
    // -1 when nothing is selected.
    int GetComboSel(int id) const;
    // Returns the selection before.
    int SetComboSel(int id, int index);
    BOOL AttachControl(CControlWnd& control, int id);
    bool IsControlEnabled(int id) const;
    // True when the control exists.
    bool EnableButton(int id, bool enable);
    bool EnableCombo(int id, bool enable);
    bool EnableEdit(int id, bool enable);
    bool ShowButton(int id, bool show);
    bool ShowStatic(int id, bool show);
    // Enables the target exactly when the check box is in its wanted state;
    // returns whether the target is now enabled.
    bool EnableButtonByCheck(int checkId, int targetId, bool invert = false);
    bool EnableComboByCheck(int checkId, int targetId, bool invert = false);
    bool EnableEditByCheck(int checkId, int targetId, bool invert = false);
    bool EnableByCheck(int checkId, int targetId, bool invert = false);
    void SetEditInt(int id, int value);
    // A folder picker owned by the main window, opened where edit `editId`
    // points (what the user typed, else `folder`); a folder chosen becomes
    // `folder` and the edit's text. False when the user cancelled.
    bool BrowseFolderInto(int editId, std::string& folder, const char* title);

    // An Open dialog for an existing file, owned by the main window.
    struct FileBrowse {
        const char* title;
        const char* filter;      // "Description|pattern|...||"
        const char* defaultExt;  // null for none
        const char* folderEntry; // the "Settings" profile value of the last folder
        bool proposePath;        // the name field starts with the path
    };
    // Shows the dialog starting in the folder of `path`: for an empty path, or one right below the root, the folder
    // last chosen (else the last playback folder, else the home folder); for
    // a bare name the dialog's own choice. A chosen file's folder (with its
    // '/') is remembered when it is not where the dialog started. False when
    // the user cancelled.
    bool BrowseForFile(const FileBrowse& browse, const std::string& path, std::string& chosen);

    // The NMEA port list: "NMEA1", "NMEA2", "NMEA3" (item data 1 to 3) for
    // each input that is enabled, serially or on the network, or all three
    // while NMEA data are simulated; the entry of `port` is selected and
    // `port` read back, so that a port no longer offered becomes -1 (a
    // read-only page keeps the value).
    void FillNmeaPortCombo(CComboBox& combo, int& port);
    // The item data (1 to 3) of the selected entry; -1 for none or other data.
    void ReadNmeaPortCombo(CComboBox& combo, int& port);

protected:
    // Loads the controls; a read-only page then disables its controls.
    BOOL OnInitDialog() override;

    COptionPageData& m_data;

private:
    bool IsNmeaPortOffered(int port) const;
};
