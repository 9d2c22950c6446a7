/*
 * Edits chart components through pairs of a cache and a page. A cache copies a component's
 * settings when it is built and writes them back in Apply if m_bChanged is set. The page works on
 * the cache in m_pCurrent: LoadControls moves it into the controls and SaveControls moves the
 * controls back, each together with the font part in CPPFont. Handlers call MarkChanged on a
 * user's edit, and m_bLoading tells such edits from the page's own filling. Components are held as
 * plain pointers, so they must outlive the page.
 */
#include "plotra/PPComponents.h"

#include "plotra/AxisValuesText.h"
#include "plotra/BaseChart.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"
#include "plotra/TextComponent.h"

#include <cmath>
#include <cstdio>

namespace Plotra {

namespace {

// Ids of dialog controls shared by the pages here; kVisible, for example, is used by all four.
constexpr int kSample = 1006;
constexpr int kVisible = 1007;
constexpr int kPrecision = 1013;
constexpr int kWidth = 1039;
constexpr int kLines = 1040;
constexpr int kChangeColor = 1041;
constexpr int kMagnitude = 1028;

// Binds a digits list (precision, width) and fills it: "0" to "9" with
// their numbers as item data.
void AttachDigits(CDialog* page, int id, CComboBox& list)
{
    list.Attach(page->GetDlgItem(id));
    // AddString returns the place where the entry landed and the number is attached there. Readers
    // take the item data, not the position, as the value.
    for (int i = 0; i <= 9; ++i)
        list.SetItemData(list.AddString(std::to_string(i)), static_cast<DWORD_PTR>(i));
}


} // namespace

// --- Title and labels ---

CPPTextComponentCache::CPPTextComponentCache(CTextComponent* component)
    : CPPFontCache(component->GetFont(), component->Owner()), m_bVisible(component->IsVisible()),
      m_pComponent(component)
{
    m_nNameId = component->GetNameId();
}

void CPPTextComponentCache::Apply()
{
    if (!m_bChanged)
        return;
    // The font part is applied before the visibility; the other caches keep the same order.
    CPPFontCache::Apply();
    m_pComponent->SetVisible(m_bVisible);
}

// A lone component gives the page its own name id as caption, and IsItemListEnabled turns false
// for it. An empty vector passes 0, so front() is not called on it.
CPPTextComponent::CPPTextComponent(const std::vector<CTextComponent*>& components)
    : CPPComponentPage(IDD_PP_AXIS_LABELS, components.size() == 1 ? components.front()->GetNameId() : 0)
{
    for (CTextComponent* component : components)
        AddCache(std::make_unique<CPPTextComponentCache>(component));
    MapNotify(kVisible, BN_CLICKED, [this] { MarkChanged(); });
}

void CPPTextComponent::LoadControls()
{
    if (!m_pCurrent)
        return;
    // The flag is up just while this class fills its own controls; CPPFont::LoadControls is called
    // after it has been lowered.
    m_bLoading = true;
    SetDlgItemText(kSample, m_pCurrent->m_pComponent->GetText());
    CheckDlgButton(kVisible, m_pCurrent->m_bVisible ? BST_CHECKED : BST_UNCHECKED);
    m_bLoading = false;
    CPPFont::LoadControls();
}

void CPPTextComponent::SaveControls()
{
    CPPFont::SaveControls();
    if (m_pCurrent)
        m_pCurrent->m_bVisible = IsDlgButtonChecked(kVisible) == BST_CHECKED;
}

// --- Tick values ---

CPPAxisValuesTextCache::CPPAxisValuesTextCache(CAxisValuesText* component)
    : CPPFontCache(component->GetFont(), component->Owner()), m_bVisible(component->IsVisible()),
      m_nPrecision(component->GetPrecision()), m_pComponent(component)
{
    m_nNameId = component->GetNameId();
}

void CPPAxisValuesTextCache::Apply()
{
    if (!m_bChanged)
        return;
    CPPFontCache::Apply();
    m_pComponent->SetVisible(m_bVisible);
    m_pComponent->SetPrecision(m_nPrecision);
}

CPPAxisValuesText::CPPAxisValuesText(const std::vector<CAxisValuesText*>& components)
    : CPPComponentPage(IDD_PP_AXIS_VALUES)
{
    for (CAxisValuesText* component : components)
        AddCache(std::make_unique<CPPAxisValuesTextCache>(component));
    MapNotify(kVisible, BN_CLICKED, [this] { MarkChanged(); });
    MapNotify(kPrecision, CBN_SELCHANGE, [this] {
        // Ignores selection changes that come while LoadControls is filling the page, so loading
        // does not count as an edit.
        if (m_bLoading)
            return;
        m_bPrecisionEdited = true;
        MarkChanged();
        UpdateSampleText();
    });
}

void CPPAxisValuesText::FillLists()
{
    AttachDigits(this, kPrecision, m_listPrecision);
}

void CPPAxisValuesText::LoadControls()
{
    if (!m_pCurrent)
        return;
    m_bLoading = true;
    CheckDlgButton(kVisible, m_pCurrent->m_bVisible ? BST_CHECKED : BST_UNCHECKED);
    // A precision outside 0 to 9 has no entry in the list. Nothing is then selected, and CheckPage
    // asks for a choice.
    m_listPrecision.SetCurSel(FindItemValue(m_listPrecision, m_pCurrent->m_nPrecision));
    m_bPrecisionEdited = false;
    m_bLoading = false;
    CPPFont::LoadControls();
    // The sample needs the precision selected above, so it is built last.
    UpdateSampleText();
}

void CPPAxisValuesText::SaveControls()
{
    CPPFont::SaveControls();
    if (!m_pCurrent)
        return;
    const int sel = m_listPrecision.GetCurSel();
    // Without an edit the cached precision stays as it was read from the component, whatever the
    // list shows.
    if (m_bPrecisionEdited && sel != CB_ERR)
        m_pCurrent->m_nPrecision = static_cast<int>(m_listPrecision.GetItemData(sel));
    m_pCurrent->m_bVisible = IsDlgButtonChecked(kVisible) == BST_CHECKED;
}

void CPPAxisValuesText::UpdateSampleText()
{
    const int sel = m_listPrecision.GetCurSel();
    if (!m_pCurrent || sel == CB_ERR)
        return;
    CAxisValuesText* values = m_pCurrent->m_pComponent;
    // The axis is looked up through the chart on each call, and a missing chart, plot area or axis
    // leaves the sample text as it is.
    CPlotArea* plot = values->m_pChart ? values->m_pChart->GetPlotAreaObject() : nullptr;
    IAxis* axis = plot ? plot->GetAxis(values->m_nOrientation, values->m_nDataSet) : nullptr;
    if (!axis)
        return;
    const int precision = static_cast<int>(m_listPrecision.GetItemData(sel));
    const double scale = values->GetScale();
    // Two of the longest doubles fit: sign, 309 digits, point and 9 decimals make 320 characters
    // each, so with 5 spaces and the end mark 646 are needed.
    char text[700];
    // Shows the axis ends as the ticks would, scaled and rounded: ends 0 and 2.5 with scale 10 and
    // precision 1 give "0.0" and "25.0".
    std::snprintf(text, sizeof text, "%.*f     %.*f", precision, axis->GetMin() * scale, precision,
                  axis->GetMax() * scale);
    SetDlgItemText(kSample, text);
}

bool CPPAxisValuesText::CheckPage()
{
    if (!ValidateFont())
        return false;
    if (m_listPrecision.GetCurSel() == CB_ERR) {
        ShowMessage(IDS_NO_PRECISION);
        m_listPrecision.SetFocus();
        return false;
    }
    return true;
}

// --- Line legend ---

CPPLineLegendCache::CPPLineLegendCache(CLineLegend* legend)
    : CPPFontCache(legend->GetFont(), legend->Owner()), m_bVisible(legend->IsVisible()), m_pLegend(legend)
{
    m_nNameId = legend->GetNameId();
    // The listing call takes a device context, and there is no paint in progress here, so a screen
    // one is made for it.
    CDC screen;
    screen.CreateOnPainter(nullptr, ScreenDeviceCaps());
    // The vectors run in parallel: index i is the same line in names, colours, widths and origins,
    // and the page's list uses that index too.
    legend->GetLineListing(&screen, &m_names, &m_colors, &m_widths, &m_styles, true, &m_origins);
}

void CPPLineLegendCache::Apply()
{
    if (!m_bChanged)
        return;
    CPPFontCache::Apply();
    m_pLegend->SetVisible(m_bVisible);
    // m_origins[i] tells SetPen which pen entry i came from. The loop ends with the shortest
    // vector, so no index runs past one of them.
    for (size_t i = 0; i < m_origins.size() && i < m_colors.size() && i < m_widths.size(); ++i)
        m_pLegend->SetPen(m_origins[i], m_colors[i], m_widths[i]);
    // The owner may be null, in which case the pens are still set and no new layout is asked for.
    if (_IWnd* owner = m_pLegend->Owner())
        owner->InvalidateLayout();
}

CPPLineLegend::CPPLineLegend(const std::vector<CLineLegend*>& legends) : CPPComponentPage(IDD_PP_LINE_LEGEND)
{
    for (CLineLegend* legend : legends)
        AddCache(std::make_unique<CPPLineLegendCache>(legend));
    MapNotify(kVisible, BN_CLICKED, [this] { MarkChanged(); });
    MapNotify(kLines, LBN_SELCHANGE, [this] { SelectWidthOfLine(); });
    MapNotify(kWidth, CBN_SELCHANGE, [this] { OnWidthChanged(); });
    MapNotify(kChangeColor, BN_CLICKED, [this] { OnChangeColor(); });
}

BOOL CPPLineLegend::OnInitDialog()
{
    // Attached ahead of the base class's initialisation, because LoadControls works on this list.
    m_listLines.Attach(GetDlgItem(kLines));
    return CPPComponentPage::OnInitDialog();
}

void CPPLineLegend::FillLists()
{
    AttachDigits(this, kWidth, m_listWidth);
}

void CPPLineLegend::LoadControls()
{
    if (!m_pCurrent)
        return;
    m_bLoading = true;
    CheckDlgButton(kVisible, m_pCurrent->m_bVisible ? BST_CHECKED : BST_UNCHECKED);
    // Empties the rows of the component shown before, along with their records, so that rows and
    // cache indexes start together at 0.
    m_listLines.ResetContent();
    for (size_t i = 0; i < m_pCurrent->m_names.size() && i < m_pCurrent->m_colors.size() && i < m_pCurrent->m_widths.size(); ++i)
        m_listLines.AddItem(m_pCurrent->m_names[i].c_str(), m_pCurrent->m_colors[i], m_pCurrent->m_widths[i]);
    const bool any = m_listLines.GetCount() > 0;
    // With no lines there is nothing to give a width or colour to, so both controls are disabled.
    m_listWidth.EnableWindow(any);
    EnableDlgItem(kChangeColor, any);
    if (any) {
        m_listLines.SetCurSel(0);
        // Setting the selection from code sends no LBN_SELCHANGE, so the width list is brought in
        // step by hand.
        SelectWidthOfLine();
    }
    m_bLoading = false;
    CPPFont::LoadControls();
}

void CPPLineLegend::SelectWidthOfLine()
{
    const int line = m_listLines.GetCurSel();
    if (line < 0)
        return;
    const int entry = FindItemValue(m_listWidth, m_listLines.GetItemWidth(line));
    // A width without an entry shows the last one: a line of width 12 displays "9", yet its record
    // keeps 12 until the user picks a width.
    m_listWidth.SetCurSel(entry != CB_ERR ? entry : m_listWidth.GetCount() - 1);
}

void CPPLineLegend::OnWidthChanged()
{
    const int line = m_listLines.GetCurSel();
    const int entry = m_listWidth.GetCurSel();
    if (m_bLoading || line < 0 || entry == CB_ERR)
        return;
    // The new width goes into the list box record, not into the cache; SaveControls carries it
    // over later.
    m_listLines.SetItemWidth(line, static_cast<int>(m_listWidth.GetItemData(entry)));
    MarkChanged();
}

void CPPLineLegend::OnChangeColor()
{
    const int line = m_listLines.GetCurSel();
    if (line < 0)
        return;
    COLORREF chosen = 0;
    // The line's present colour is handed in as the starting choice, and a cancelled dialog
    // changes nothing.
    if (!ChooseColorFor(this, m_listLines.GetItemColor(line), chosen))
        return;
    m_listLines.SetItemColor(line, chosen);
    MarkChanged();
}

void CPPLineLegend::SaveControls()
{
    CPPFont::SaveControls();
    if (!m_pCurrent)
        return;
    m_pCurrent->m_bVisible = IsDlgButtonChecked(kVisible) == BST_CHECKED;
    // Row i goes back to cache index i, as LoadControls added them in that order. Names, styles
    // and origins are not editable and stay untouched.
    for (int i = 0; i < m_listLines.GetCount(); ++i) {
        const auto at = static_cast<size_t>(i);
        if (at < m_pCurrent->m_colors.size() && at < m_pCurrent->m_widths.size()) {
            m_pCurrent->m_colors[at] = m_listLines.GetItemColor(i);
            m_pCurrent->m_widths[at] = m_listLines.GetItemWidth(i);
        }
    }
}

// --- Stick legend ---

CPPStickLegendCache::CPPStickLegendCache(CStickLegend* legend)
    : CPPFontCache(legend->GetFont(), legend->Owner()), m_bVisible(legend->IsVisible()),
      m_dMagnitude(legend->m_pStick ? legend->m_pStick->GetScale() : 0.0), m_nPrecision(legend->GetPrecision()),
      m_pLegend(legend), m_pStick(legend->m_pStick)
{
    m_nNameId = legend->GetNameId();
}

void CPPStickLegendCache::Apply()
{
    if (!m_bChanged)
        return;
    CPPFontCache::Apply();
    // Precision and magnitude are written just when SaveControls took over a user's value, so an
    // edit of the font or visibility leaves both as they are.
    if (m_bPrecisionEdited)
        m_pLegend->SetPrecision(m_nPrecision);
    m_pLegend->SetVisible(m_bVisible);
    // A legend may have no stick object; its magnitude then started as 0.0 and there is nowhere to
    // write one.
    if (m_bMagnitudeEdited && m_pStick)
        m_pStick->SetScale(m_dMagnitude);
    // Cleared once written, so that a later Apply does not write the same values again without a
    // new edit.
    m_bMagnitudeEdited = m_bPrecisionEdited = false;
}

CPPStickLegend::CPPStickLegend(const std::vector<CStickLegend*>& legends) : CPPComponentPage(IDD_PP_STICK_LEGEND)
{
    for (CStickLegend* legend : legends)
        AddCache(std::make_unique<CPPStickLegendCache>(legend));
    m_editMagnitude.SetDecimal(true);
    MapNotify(kVisible, BN_CLICKED, [this] { MarkChanged(); });
    // OnEdited takes the flag by reference, so one handler serves both controls and records which
    // of them was edited.
    MapNotify(kMagnitude, EN_CHANGE, [this] { OnEdited(m_bMagnitudeEdited); });
    MapNotify(kPrecision, CBN_SELCHANGE, [this] { OnEdited(m_bPrecisionEdited); });
}

BOOL CPPStickLegend::OnInitDialog()
{
    m_editMagnitude.SubclassDlgItem(kMagnitude, this);
    m_editMagnitude.SetDecimal(true);
    m_editMagnitude.LimitText();
    return CPPComponentPage::OnInitDialog();
}

void CPPStickLegend::FillLists()
{
    AttachDigits(this, kPrecision, m_listPrecision);
}

double CPPStickLegend::Scale() const
{
    const double scale = m_pCurrent ? m_pCurrent->m_pLegend->GetScale() : 1.0;
    // The magnitude is divided by this, so a zero or non-finite scale counts as 1, as does the
    // lack of a current legend.
    return scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
}

void CPPStickLegend::OnEdited(bool& edited)
{
    if (m_bLoading)
        return;
    edited = true;
    MarkChanged();
    UpdateSampleText();
}

void CPPStickLegend::LoadControls()
{
    if (!m_pCurrent)
        return;
    m_bLoading = true;
    const double scale = Scale();
    // A scaled magnitude is shown with the legend's precision: 0.5 with scale 100 and precision 1
    // reads 50.0. An unscaled one is passed with 9 instead.
    if (scale != 1.0)
        m_editMagnitude.SetValue(m_pCurrent->m_dMagnitude * scale, m_pCurrent->m_nPrecision);
    else
        m_editMagnitude.SetValue(m_pCurrent->m_dMagnitude, 9);
    m_listPrecision.SetCurSel(FindItemValue(m_listPrecision, m_pCurrent->m_nPrecision));
    CheckDlgButton(kVisible, m_pCurrent->m_bVisible ? BST_CHECKED : BST_UNCHECKED);
    // The flags are cleared for the newly shown legend, since an edit made on another one must not
    // count for it.
    m_bMagnitudeEdited = m_bPrecisionEdited = false;
    m_bLoading = false;
    CPPFont::LoadControls();
    UpdateSampleText();
}

void CPPStickLegend::UpdateSampleText()
{
    if (!m_pCurrent)
        return;
    bool error = false;
    const double value = m_editMagnitude.GetValue(&error) / Scale();
    // Half-typed input such as an empty or zero field keeps the last sample. The negated test also
    // turns away NaN, which "value <= 0.0" would let through.
    if (error || !(value > 0.0))
        return;
    const int sel = m_listPrecision.GetCurSel();
    const int precision = sel != CB_ERR ? static_cast<int>(m_listPrecision.GetItemData(sel)) : 0;
    std::string text;
    SetDlgItemText(kSample, m_pCurrent->m_pLegend->FormatMagnitude(value, text, precision));
}

void CPPStickLegend::SaveControls()
{
    CPPFont::SaveControls();
    if (!m_pCurrent)
        return;
    // Reading back an unedited field would lose digits: 0.123456 with scale 100 and precision 1
    // shows 12.3 and would return as 0.123.
    if (m_bMagnitudeEdited) {
        bool error = false;
        const double value = m_editMagnitude.GetValue(&error) / Scale();
        if (!error && value > 0.0) {
            m_pCurrent->m_dMagnitude = value;
            // The page's flag says the field was touched, while the cache's flag says a valid
            // value was taken over and Apply should write it.
            m_pCurrent->m_bMagnitudeEdited = true;
        }
    }
    const int sel = m_listPrecision.GetCurSel();
    if (m_bPrecisionEdited && sel != CB_ERR) {
        m_pCurrent->m_nPrecision = static_cast<int>(m_listPrecision.GetItemData(sel));
        m_pCurrent->m_bPrecisionEdited = true;
    }
    m_pCurrent->m_bVisible = IsDlgButtonChecked(kVisible) == BST_CHECKED;
}

bool CPPStickLegend::CheckPage()
{
    if (!ValidateFont())
        return false;
    bool error = false;
    // The value is tested as displayed, without dividing by the scale, and must be above zero.
    const double value = m_editMagnitude.GetValue(&error);
    if (error || !(value > 0.0)) {
        ShowMessage(IDS_BAD_MAGNITUDE);
        FocusField(kMagnitude);
        return false;
    }
    if (m_listPrecision.GetCurSel() == CB_ERR) {
        ShowMessage(IDS_NO_PRECISION);
        m_listPrecision.SetFocus();
        return false;
    }
    return true;
}

} // namespace Plotra
