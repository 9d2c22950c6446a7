/*
 * Lets the user edit a colour-scale legend through a property page. OnInitDialog copies the
 * legend's state into the controls, the handlers mapped in the constructor mark the page modified
 * and enable what applies, and OnApply writes the controls back. OnKillActive runs CheckPage
 * first, so a bad number or too few colours keeps the user on the page. The minimum and maximum
 * are shown multiplied by Scale() and divided by it again on the way back.
 */
#include "plotra/PPBarLegend.h"

#include "plotra/BarLegend.h"
#include "plotra/PPFont.h"
#include "plotra/Resource.h"

#include <cmath>
#include <vector>

namespace Plotra {

namespace {

constexpr int kMaxSections = 32;

} // namespace

CPPBarLegend::CPPBarLegend(CBarLegend* legend) : CPropertyPage(IDD_PP_CONTOUR_LEGEND), m_pLegend(legend)
{
    // Both this box and the outlier buttons below decide which other controls are usable, so their
    // handlers call EnableControls as well as Edited.
    MapNotify(IDC_PP_USE_DATA, BN_CLICKED, [this] {
        Edited();
        EnableControls();
    });
    for (int id : {IDC_PP_LOW_MIN, IDC_PP_LOW_BACKGROUND, IDC_PP_LOW_USER})
        MapNotify(id, BN_CLICKED, [this] {
            Edited();
            EnableControls();
        });
    for (int id : {IDC_PP_HIGH_MAX, IDC_PP_HIGH_BACKGROUND, IDC_PP_HIGH_USER})
        MapNotify(id, BN_CLICKED, [this] {
            Edited();
            EnableControls();
        });
    MapNotify(IDC_PP_MINIMUM, EN_CHANGE, [this] { Edited(); });
    MapNotify(IDC_PP_MAXIMUM, EN_CHANGE, [this] { Edited(); });
    MapNotify(IDC_PP_SECTIONS, EN_CHANGE, [this] { Edited(); });
    MapNotify(IDC_PP_SAME_MIN_MAX, BN_CLICKED, [this] { Edited(); });
    MapNotify(IDC_PP_COLORS, CLBN_CHKCHANGE, [this] { Edited(); });
    MapNotify(IDC_PP_LOW_CHANGE, BN_CLICKED, [this] { ChangeColor(m_swatchLow); });
    MapNotify(IDC_PP_HIGH_CHANGE, BN_CLICKED, [this] { ChangeColor(m_swatchHigh); });
}

CPPBarLegend::~CPPBarLegend() = default;

double CPPBarLegend::Scale() const
{
    const double scale = m_pLegend->GetScale();
    // OnApply divides by this value, so a zero, infinite or NaN scale is replaced by 1.
    return scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
}

void CPPBarLegend::ShowValue(CNumEdit& field, double value)
{
    const double scale = Scale();
    // An unscaled value is passed with 9 in place of the legend's precision, which is used for
    // scaled values alone.
    if (scale == 1.0)
        field.SetValue(value, 9);
    else
        field.SetValue(value * scale, m_pLegend->GetPrecision());
}

BOOL CPPBarLegend::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The controls are bound before anything is loaded, because the code below and EnableControls
    // work through these members.
    m_listColors.Attach(GetDlgItem(IDC_PP_COLORS));
    m_checkSame.Attach(GetDlgItem(IDC_PP_SAME_MIN_MAX));
    m_checkUseData.Attach(GetDlgItem(IDC_PP_USE_DATA));
    m_editMin.SubclassDlgItem(IDC_PP_MINIMUM, this);
    m_editMax.SubclassDlgItem(IDC_PP_MAXIMUM, this);
    m_swatchLow.Attach(GetDlgItem(IDC_PP_LOW_SWATCH));
    m_swatchHigh.Attach(GetDlgItem(IDC_PP_HIGH_SWATCH));
    m_editSections.SubclassDlgItem(IDC_PP_SECTIONS, this);

    // Filling an edit field raises EN_CHANGE, which the constructor mapped to Edited. The flag
    // keeps this from marking an untouched page as modified.
    m_bLoading = true;
    m_checkUseData.SetCheck(m_pLegend->GetUseDataMinMax() ? BST_CHECKED : BST_UNCHECKED);
    for (CNumEdit* field : {&m_editMin, &m_editMax}) {
        field->SetDecimal(true);
        field->LimitText();
    }
    ShowValue(m_editMin, m_pLegend->GetMin());
    ShowValue(m_editMax, m_pLegend->GetMax());
    m_editSections.SetRange(0, kMaxSections);
    m_editSections.LimitText();
    m_editSections.SetValue(m_pLegend->GetSections(), 0);

    const int low = m_pLegend->GetLowOutlierMode();
    CheckDlgButton(IDC_PP_LOW_BACKGROUND, low == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PP_LOW_MIN, low == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Any mode other than 0 and 1 is shown as the user's colour; LowMode reads that button back as
    // 2.
    CheckDlgButton(IDC_PP_LOW_USER, low != 0 && low != 1 ? BST_CHECKED : BST_UNCHECKED);
    m_swatchLow.SetUseDefault(false);
    m_swatchLow.SetColor(m_pLegend->m_lowColor);
    const int high = m_pLegend->GetHighOutlierMode();
    CheckDlgButton(IDC_PP_HIGH_BACKGROUND, high == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PP_HIGH_MAX, high == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PP_HIGH_USER, high != 0 && high != 1 ? BST_CHECKED : BST_UNCHECKED);
    m_swatchHigh.SetUseDefault(false);
    m_swatchHigh.SetColor(m_pLegend->m_highColor);
    m_checkSame.SetCheck(m_pLegend->m_bSameMinMaxColor ? BST_CHECKED : BST_UNCHECKED);

    const std::vector<bool>* selection = m_pLegend->GetColorSelection();
    for (int i = 0; i < kBaseColorCount; ++i) {
        const int index = m_listColors.AddString(PageString(IDS_COLOR_FIRST + static_cast<UINT>(i)));
        m_listColors.SetItemData(index, kBaseColors[i]);
        // The selection may be null or shorter than the base colours; a colour it does not cover
        // starts unchecked.
        const bool on = selection && static_cast<size_t>(i) < selection->size() && (*selection)[static_cast<size_t>(i)];
        m_listColors.SetCheck(index, on ? BST_CHECKED : BST_UNCHECKED);
    }
    m_bLoading = false;
    // Called after loading, since it reads the check boxes and radio buttons set above to decide
    // what is enabled.
    EnableControls();
    return TRUE;
}

void CPPBarLegend::EnableControls()
{
    const BOOL userRange = m_checkUseData.GetCheck() != BST_CHECKED;
    m_editMin.EnableWindow(userRange);
    m_editMax.EnableWindow(userRange);
    EnableDlgItem(IDC_PP_LOW_CHANGE, IsDlgButtonChecked(IDC_PP_LOW_USER) == BST_CHECKED);
    EnableDlgItem(IDC_PP_HIGH_CHANGE, IsDlgButtonChecked(IDC_PP_HIGH_USER) == BST_CHECKED);
}

void CPPBarLegend::Edited()
{
    if (!m_bLoading)
        SetModified(TRUE);
}

void CPPBarLegend::ChangeColor(CColorStatic& swatch)
{
    COLORREF chosen = 0;
    // A cancelled choice returns before the swatch is touched, so the page is not marked modified.
    if (!ChooseColorFor(this, swatch.GetColor(), chosen))
        return;
    swatch.SetColor(chosen);
    Edited();
}

int CPPBarLegend::LowMode() const
{
    if (IsDlgButtonChecked(IDC_PP_LOW_MIN) == BST_CHECKED)
        return 1;
    // With neither of the two buttons checked the answer is 2, the same fallback OnInitDialog uses
    // for unknown modes.
    return IsDlgButtonChecked(IDC_PP_LOW_BACKGROUND) == BST_CHECKED ? 0 : 2;
}

int CPPBarLegend::HighMode() const
{
    if (IsDlgButtonChecked(IDC_PP_HIGH_MAX) == BST_CHECKED)
        return 1;
    return IsDlgButtonChecked(IDC_PP_HIGH_BACKGROUND) == BST_CHECKED ? 0 : 2;
}

bool CPPBarLegend::CheckPage()
{
    const struct {
        CNumEdit* field;
        UINT message;
    } fields[] = {{&m_editMin, IDS_BAD_MINIMUM}, {&m_editMax, IDS_BAD_MAXIMUM}, {&m_editSections, IDS_BAD_SECTIONS}};
    // Stops at the first bad field and selects its text, so the user can type over it at once.
    for (const auto& f : fields) {
        bool error = false;
        f.field->GetValue(&error);
        if (error) {
            ShowPageMessage(this, f.message);
            f.field->SetFocus();
            f.field->SetSel(0, -1);
            return false;
        }
    }
    int checked = 0;
    for (int i = 0; i < m_listColors.GetCount(); ++i)
        if (m_listColors.GetCheck(i) == BST_CHECKED)
            ++checked;
    // The colour count is tested after the numbers: one checked colour, or none, is refused.
    if (checked < 2) {
        ShowPageMessage(this, IDS_TWO_COLORS);
        m_listColors.SetFocus();
        return false;
    }
    return true;
}

BOOL CPPBarLegend::OnApply()
{
    // Everything is written, edited or not; the legend itself tells what
    // changed.
    bool changed = m_pLegend->SetUseDataMinMax(m_checkUseData.GetCheck() == BST_CHECKED);
    // SetRange stands to the left of || so that it runs even when changed is already true;
    // swapped, it would be skipped. With a scale of 100, a field of 250 is stored as 2.5.
    changed = m_pLegend->SetRange(m_editMin.GetValue() / Scale(), m_editMax.GetValue() / Scale()) || changed;
    m_pLegend->SetSections(static_cast<int>(m_editSections.GetValue()));
    const int low = LowMode();
    m_pLegend->SetLowOutlierMode(low);
    // The swatch colour is written just for mode 2; in the other modes the legend's user colour is
    // left alone.
    if (low == 2)
        m_pLegend->SetLowOutlierColor(m_swatchLow.GetColor());
    const int high = HighMode();
    m_pLegend->SetHighOutlierMode(high);
    if (high == 2)
        m_pLegend->SetHighOutlierColor(m_swatchHigh.GetColor());
    std::vector<bool> flags;
    // Flags go by list position while OnInitDialog reads the selection by base colour index, so
    // the list has to keep the order in which the colours were added.
    for (int i = 0; i < m_listColors.GetCount(); ++i)
        flags.push_back(m_listColors.GetCheck(i) == BST_CHECKED);
    m_pLegend->SetColorSelection(&flags);
    m_pLegend->SetSameMinMaxColor(m_checkSame.GetCheck() == BST_CHECKED);
    // changed covers the data switch and the range; the other setters' results do not lead to
    // PostChanged here.
    if (changed)
        m_pLegend->PostChanged();
    return CPropertyPage::OnApply();
}

BOOL CPPBarLegend::OnSetActive()
{
    SaveLastPage(this, m_pLegend->Owner());
    return CPropertyPage::OnSetActive();
}

BOOL CPPBarLegend::OnKillActive()
{
    if (!CheckPage())
        return FALSE;
    return CPropertyPage::OnKillActive();
}

} // namespace Plotra
