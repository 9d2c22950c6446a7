#pragma once
// The option sheets: "Program Options" (modal for editing, modeless and
// read-only as the options view) and "Display Options", built on the option
// pages and shown for the option store through IOptionSheetWindows. The
// store decides what an edit does (COptions::Edit); these only show.

#include "options/OptionSheetWindows.h"
#include "options/OptionValidation.h"
#include "platform/ui/PropertySheet.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class COptions;
class CPropertyPage;

// The sheet of every option sheet: no Help and no Apply button. It owns the
// pages added with AddOwnedPage.
class COptionsPropertySheet : public CPropertySheet {
public:
    explicit COptionsPropertySheet(const std::string& caption, CWnd* parent = nullptr);
    ~COptionsPropertySheet() override;

    // Adds a page made from `args`, standing for page `kind` of "Program
    // Options" (None on other sheets).
    template <class Page, class... Args>
    Page& AddOwnedPage(OptionSheetPage kind, Args&&... args)
    {
        auto page = std::make_unique<Page>(std::forward<Args>(args)...);
        Page& added = *page;
        AddPage(page.get());
        m_ownedPages.emplace_back(kind, std::move(page));
        return added;
    }
    // The index of page `kind` on this sheet; -1 when it is not on it.
    int IndexOfPage(OptionSheetPage kind) const;

    BOOL OnInitDialog() override;

private:
    std::vector<std::pair<OptionSheetPage, std::unique_ptr<CPropertyPage>>> m_ownedPages;
};

// The pages of "Program Options", in their order on the sheet.
void AddProgramOptionPages(COptionsPropertySheet& sheet, COptions& options);
// The pages of "Display Options", in their order on the sheet.
void AddDisplayOptionPages(COptionsPropertySheet& sheet, COptions& options, int dataKindCode);

// The windows the application installs. Each COptions has at most one view.
class COptionSheetWindows : public IOptionSheetWindows {
public:
    ~COptionSheetWindows() override;

    bool ShowProgramOptions(COptions& options) override;
    bool ShowOptionsView(COptions& options) override;
    void CloseOptionsView(const COptions& options) override;
    bool IsOptionsViewOpen(const COptions& options) const override;
    void ShowDisplayOptions(COptions& options, int dataKindCode) override;

    // The view of `options`; null when none is open.
    COptionsPropertySheet* GetOptionsView(const COptions& options) const;

private:
    // Forgets views whose window the user has closed.
    void ForgetClosedViews();

    std::map<const COptions*, std::unique_ptr<COptionsPropertySheet>> m_views;
};
