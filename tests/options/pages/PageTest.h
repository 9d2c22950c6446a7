#pragma once
// The fixture of the option page tests: a test host, options at their
// built-in defaults, message boxes and file dialogs recorded, and one page
// shown alone in a modeless sheet.

#include "options/Options.h"
#include "options/pages/KvPropPg.h"
#include "platform/ui/PropertySheet.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/FileDialogRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace optiontest {

class PageTest : public ::testing::Test {
protected:
    // The page under test, made once by the derived fixture.
    template <class Page, class... Args>
    Page& MakePage(Args&&... args)
    {
        auto page = std::make_unique<Page>(std::forward<Args>(args)...);
        Page& made = *page;
        m_page = std::move(page);
        sheet.AddPage(&made);
        return made;
    }
    // Shows the page in the sheet.
    void Open() { ASSERT_TRUE(sheet.Create()); }
    // Closes the sheet's window; the page can be opened again.
    void Close() { sheet.DestroyWindow(); }

    void Click(int id) { testsupport::Click(*m_page, id); }
    void Choose(int comboId, int index) { testsupport::Choose(*m_page, comboId, index); }
    void Type(int editId, const std::string& text) { testsupport::Type(*m_page, editId, text); }
    void Spin(int spinId, int steps) { testsupport::Spin(*m_page, spinId, steps); }
    std::string Text(int id) const { return m_page->GetDlgItemText(id); }
    bool Enabled(int id) const { return m_page->IsDlgItemEnabled(id) != FALSE; }
    bool Visible(int id) const { return m_page->IsDlgItemVisible(id) != FALSE; }
    bool Checked(int id) const { return m_page->IsDlgButtonChecked(id) == BST_CHECKED; }
    std::vector<std::string> Entries(int comboId) const { return testsupport::Entries(*m_page, comboId); }
    // Leaves the page as the sheet does; false when a value was refused
    // (its message is in `boxes`).
    bool Leave() { return m_page->OnKillActive() != FALSE; }
    // Types `text` into edit `id` and leaves the page: the messages of the
    // refusal, none when the value was taken. The edit then gets its text
    // back and the page is left again.
    std::vector<std::string> MessagesOnLeaving(int id, const std::string& text)
    {
        boxes.Clear();
        const std::string before = Text(id);
        Type(id, text);
        const bool left = Leave();
        const std::vector<std::string> shown = boxes.Texts();
        EXPECT_EQ(left, shown.empty()) << id << " " << text;
        Type(id, before);
        EXPECT_TRUE(Leave()) << id;
        boxes.Clear();
        return shown;
    }
    std::vector<std::string> OptionTexts() const { return optiontest::OptionTexts(opts); }

    TestOptionHost host{{"COM1"}};
    testsupport::MessageBoxRecorder boxes{IDOK};
    testsupport::FileDialogRecorder dialogs;
    COptions opts;

private:
    std::unique_ptr<CKvPropPg> m_page;

protected:
    // Declared last: its window goes before the page.
    CPropertySheet sheet{"Program Options"};
};

} // namespace optiontest
