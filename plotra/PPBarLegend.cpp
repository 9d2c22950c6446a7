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
    MapNotify(IDC_PP_USE_DATA, BN_CLICKED, [this] {
        Edited(m_bUseDataEdited);
        EnableControls();
    });
    for (int id : {IDC_PP_LOW_MIN, IDC_PP_LOW_BACKGROUND, IDC_PP_LOW_USER})
        MapNotify(id, BN_CLICKED, [this] {
            Edited(m_bLowEdited);
            EnableControls();
        });
    for (int id : {IDC_PP_HIGH_MAX, IDC_PP_HIGH_BACKGROUND, IDC_PP_HIGH_USER})
        MapNotify(id, BN_CLICKED, [this] {
            Edited(m_bHighEdited);
            EnableControls();
        });
    MapNotify(IDC_PP_MINIMUM, EN_CHANGE, [this] { Edited(m_bMinEdited); });
    MapNotify(IDC_PP_MAXIMUM, EN_CHANGE, [this] { Edited(m_bMaxEdited); });
    MapNotify(IDC_PP_SECTIONS, EN_CHANGE, [this] { Edited(m_bSectionsEdited); });
    MapNotify(IDC_PP_SAME_MIN_MAX, BN_CLICKED, [this] { Edited(m_bSameEdited); });
    MapNotify(IDC_PP_COLORS, CLBN_CHKCHANGE, [this] { Edited(m_bColorsEdited); });
    MapNotify(IDC_PP_LOW_CHANGE, BN_CLICKED, [this] { ChangeColor(m_swatchLow, m_bLowEdited); });
    MapNotify(IDC_PP_HIGH_CHANGE, BN_CLICKED, [this] { ChangeColor(m_swatchHigh, m_bHighEdited); });
}

CPPBarLegend::~CPPBarLegend() = default;

double CPPBarLegend::Scale() const
{
    const double scale = m_pLegend->GetScale();
    return scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
}

void CPPBarLegend::ShowValue(CNumEdit& field, double value)
{
    const double scale = Scale();
    if (scale == 1.0)
        field.SetValue(value, 9);
    else
        field.SetValue(value * scale, m_pLegend->GetPrecision());
}

BOOL CPPBarLegend::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_listColors.Attach(GetDlgItem(IDC_PP_COLORS));
    m_checkSame.Attach(GetDlgItem(IDC_PP_SAME_MIN_MAX));
    m_checkUseData.Attach(GetDlgItem(IDC_PP_USE_DATA));
    m_editMin.SubclassDlgItem(IDC_PP_MINIMUM, this);
    m_editMax.SubclassDlgItem(IDC_PP_MAXIMUM, this);
    m_swatchLow.Attach(GetDlgItem(IDC_PP_LOW_SWATCH));
    m_swatchHigh.Attach(GetDlgItem(IDC_PP_HIGH_SWATCH));
    m_editSections.SubclassDlgItem(IDC_PP_SECTIONS, this);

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
        const bool on = selection && static_cast<size_t>(i) < selection->size() && (*selection)[static_cast<size_t>(i)];
        m_listColors.SetCheck(index, on ? BST_CHECKED : BST_UNCHECKED);
    }
    m_bLoading = false;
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

void CPPBarLegend::Edited(bool& flag)
{
    if (m_bLoading)
        return;
    flag = true;
    SetModified(TRUE);
}

void CPPBarLegend::ChangeColor(CColorStatic& swatch, bool& flag)
{
    COLORREF chosen = 0;
    if (!ChooseColorFor(this, swatch.GetColor(), chosen))
        return;
    swatch.SetColor(chosen);
    Edited(flag);
}

int CPPBarLegend::LowMode() const
{
    if (IsDlgButtonChecked(IDC_PP_LOW_MIN) == BST_CHECKED)
        return 1;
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
    if (checked < 2) {
        ShowPageMessage(this, IDS_TWO_COLORS);
        m_listColors.SetFocus();
        return false;
    }
    return true;
}

BOOL CPPBarLegend::OnApply()
{
    // Only what the user changed: a range shown through the multiplier's
    // decimals keeps its exact ends unless they were typed.
    bool changed = false;
    if (m_bUseDataEdited)
        changed = m_pLegend->SetUseDataMinMax(m_checkUseData.GetCheck() == BST_CHECKED) || changed;
    if (m_bMinEdited || m_bMaxEdited) {
        const double min = m_bMinEdited ? m_editMin.GetValue() / Scale() : m_pLegend->GetMin();
        const double max = m_bMaxEdited ? m_editMax.GetValue() / Scale() : m_pLegend->GetMax();
        changed = m_pLegend->SetRange(min, max) || changed;
    }
    if (m_bSectionsEdited)
        m_pLegend->SetSections(static_cast<int>(m_editSections.GetValue()));
    if (m_bLowEdited) {
        const int mode = LowMode();
        m_pLegend->SetLowOutlierMode(mode);
        if (mode == 2)
            m_pLegend->SetLowOutlierColor(m_swatchLow.GetColor());
    }
    if (m_bHighEdited) {
        const int mode = HighMode();
        m_pLegend->SetHighOutlierMode(mode);
        if (mode == 2)
            m_pLegend->SetHighOutlierColor(m_swatchHigh.GetColor());
    }
    if (m_bColorsEdited) {
        std::vector<bool> flags;
        for (int i = 0; i < m_listColors.GetCount(); ++i)
            flags.push_back(m_listColors.GetCheck(i) == BST_CHECKED);
        m_pLegend->SetColorSelection(&flags);
    }
    if (m_bSameEdited)
        m_pLegend->SetSameMinMaxColor(m_checkSame.GetCheck() == BST_CHECKED);
    if (changed)
        m_pLegend->PostChanged();
    m_bUseDataEdited = m_bMinEdited = m_bMaxEdited = m_bSectionsEdited = false;
    m_bLowEdited = m_bHighEdited = m_bColorsEdited = m_bSameEdited = false;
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
