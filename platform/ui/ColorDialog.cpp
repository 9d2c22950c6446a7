/*
 * A modal colour chooser runs through a replaceable presenter. DoModal picks the starting colour
 * and the owner widget, then calls the installed presenter or, when that is empty, the Qt dialog.
 * The presenter is one static object shared by the whole process, so a replacement holds for every
 * later chooser until it is put back.
 */
#include "platform/ui/ColorDialog.h"

#include "platform/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QColor>
#include <QColorDialog>

#include <algorithm>
#include <utility>

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF ToColorRef(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

bool ShowQtColorDialog(COLORREF initial, COLORREF* custom, QWidget* owner, COLORREF& chosen)
{
    // Qt keeps one set of custom colours for the process: it is filled from
    // the caller's and read back into them.
    const int kept = std::min(QColorDialog::customCount(), kCustomColorCount);
    if (custom)
        for (int i = 0; i < kept; ++i)
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    QColorDialog dialog(ToQColor(initial), owner);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Read back after Cancel too: custom colours the user edited are kept even when no colour is
    // chosen.
    if (custom)
        for (int i = 0; i < kept; ++i)
            custom[i] = ToColorRef(QColorDialog::customColor(i));
    if (ok)
        chosen = ToColorRef(dialog.selectedColor());
    return ok;
}

ColorDialogPresenter& Presenter()
{
    static ColorDialogPresenter presenter;
    return presenter;
}

} // namespace

ColorDialogPresenter SetColorDialogPresenter(ColorDialogPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_pParentWnd(parent)
{
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal()
{
    // The constructor sets CC_RGBINIT, but m_cc is public: a caller that clears the flag before
    // DoModal starts on black (0).
    const COLORREF initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
    COLORREF chosen = initial;
    const ColorDialogPresenter& presenter = Presenter();
    QWidget* owner = DialogOwnerWidget(m_pParentWnd);
    const bool ok = presenter ? presenter(initial, m_cc.lpCustColors, owner, chosen)
                              : ShowQtColorDialog(initial, m_cc.lpCustColors, owner, chosen);
    if (!ok)
        return IDCANCEL;
    m_cc.rgbResult = chosen;
    return IDOK;
}
