/*
 * Lets the user edit a font through a cache, so that the font itself stays untouched until Apply.
 * The lists are filled once and LoadControls selects the cache's values in them; a user's change
 * marks the cache and renews the sample; OnApply copies the lists into the cache and then the
 * cache into the font. m_bLoading tells the page's own filling of the controls from the user's
 * edits. Access to the caches is virtual, so pages with several of them reuse the same flow, and
 * the free functions at the top also serve pages not built on CPPFont.
 */
#include "plotra/PPFont.h"

#include "platform/StringTable.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/FontFamilies.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Plotra {

namespace {

constexpr int kFaceList = 1008;
constexpr int kStyleList = 1009;
constexpr int kSizeList = 1010;
constexpr int kSample = 1006;
constexpr int kSizes[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};

} // namespace

int FindItemData(const CComboBox& list, DWORD_PTR data)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItemData(i) == data)
            return i;
    return CB_ERR;
}

int FindItemValue(const CComboBox& list, int value)
{
    // Cast to DWORD_PTR, a negative number would turn into a huge one, so it is refused before the
    // search.
    return value >= 0 ? FindItemData(list, static_cast<DWORD_PTR>(value)) : CB_ERR;
}

void* ChooseItem(CComboBox& list, const void* current, const std::function<bool()>& check)
{
    const int sel = list.GetCurSel();
    auto* next = sel >= 0 ? reinterpret_cast<void*>(list.GetItemData(sel)) : nullptr;
    // No selection, an entry without data and a repeated choice of the current item all end here,
    // before the check is run.
    if (!next || next == current)
        return nullptr;
    // The caller still has the old item as current, so the check judges the fields of the item
    // being left. On refusal only the list has moved, and it is set back to match them.
    if (!check()) {
        list.SetCurSel(FindItemData(list, reinterpret_cast<DWORD_PTR>(current)));
        return nullptr;
    }
    return next;
}

std::string PageString(UINT id)
{
    // Makes the library's module state current until the return, so that the string comes from the
    // library's own resources.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return LoadStringText(id);
}

void ShowPageMessage(CWnd* page, UINT stringId)
{
    const std::string title = AfxGetStaticModuleState()->GetName();
    if (page)
        page->MessageBox(PageString(stringId), title, MB_OK | MB_ICONEXCLAMATION);
}

void SaveLastPage(CPropertyPage* page, _IWnd* owner)
{
    CPropertySheet* sheet = page ? page->GetParentSheet() : nullptr;
    if (!sheet || !owner)
        return;
    const int index = sheet->GetPageIndex(page);
    if (index >= 0)
        owner->SaveLastPropertyPage(index);
}

// --- CPPFontCache ---

CPPFontCache::CPPFontCache(IFont* font, _IWnd* owner) : m_pFont(font), m_pOwner(owner)
{
    if (!font)
        return;
    m_logFont.lfHeight = font->GetSize();
    m_logFont.lfWeight = font->GetWeight();
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    SetFaceName(font->GetFaceName() ? font->GetFaceName() : "");
}

void CPPFontCache::SetFaceName(const std::string& face)
{
    // Clearing the whole array first leaves no tail of a longer earlier name and guarantees the
    // terminator, as at most size minus one bytes are copied.
    std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
    std::memcpy(m_logFont.lfFaceName, face.data(), std::min(face.size(), sizeof m_logFont.lfFaceName - 1));
}

void CPPFontCache::Apply()
{
    if (!m_bChanged)
        return;
    if (m_pFont) {
        m_pFont->SetSize(m_logFont.lfHeight);
        m_pFont->SetWeight(m_logFont.lfWeight);
        m_pFont->SetFaceName(m_logFont.lfFaceName);
    }
    m_bChanged = false;
}

// --- CPPFont ---

CPPFont::CPPFont(UINT templateId, IFont* font, _IWnd* owner, UINT captionId) : CPropertyPage(templateId, captionId)
{
    if (font)
        m_pCache = std::make_unique<CPPFontCache>(font, owner);
    for (int id : {kFaceList, kStyleList, kSizeList}) {
        MapNotify(id, CBN_SELCHANGE, [this] { OnFontListChanged(); });
        MapNotify(id, CBN_EDITCHANGE, [this] { OnFontListChanged(); });
    }
}

CPPFont::~CPPFont() = default;

BOOL CPPFont::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_listStyle.Attach(GetDlgItem(kStyleList));
    m_listSize.Attach(GetDlgItem(kSizeList));
    m_listFace.Attach(GetDlgItem(kFaceList));

    // Keeps notifications raised while the lists are filled from counting as the user's edits.
    m_bLoading = true;
    LOGFONT filter;
    filter.lfCharSet = ANSI_CHARSET;
    EnumFontFamiliesEx(nullptr, &filter, [this](const LOGFONT& family, DWORD type) {
        // A family reported twice is listed once. Returning 1 keeps the enumeration going.
        if ((type & TRUETYPE_FONTTYPE) && m_listFace.FindStringExact(-1, family.lfFaceName) == CB_ERR)
            m_listFace.AddString(family.lfFaceName);
        return 1;
    });
    // The faces the charts use, when the system draws them scalably under
    // another family's name.
    for (const std::string& face : GetCachedFaceNames())
        if (!face.empty() && m_listFace.FindStringExact(-1, face) == CB_ERR && IsFaceResolvedToScalableFont(face))
            m_listFace.AddString(face);

    // The item data carries the weight itself, so LoadControls finds the entry by value and
    // SaveControls reads it back without knowing the order. A weight other than these two selects
    // nothing.
    m_listStyle.SetItemData(m_listStyle.AddString(PageString(IDS_FONT_REGULAR)), FW_NORMAL);
    m_listStyle.SetItemData(m_listStyle.AddString(PageString(IDS_FONT_BOLD)), FW_BOLD);
    for (int size : kSizes) {
        const int index = m_listSize.AddString(std::to_string(size));
        m_listSize.SetItemData(index, static_cast<DWORD_PTR>(size));
    }
    m_bLoading = false;
    LoadControls();
    return TRUE;
}

CPPFontCache* CPPFont::GetCurrentCache() { return m_pCache.get(); }

std::vector<std::string> CPPFont::GetCachedFaceNames()
{
    if (!m_pCache)
        return {};
    return {m_pCache->m_logFont.lfFaceName};
}

void CPPFont::LoadControls()
{
    CPPFontCache* cache = GetCurrentCache();
    if (!cache)
        return;
    // The former value is put back at the end rather than false, so a caller that is still filling
    // controls stays in that state.
    const bool wasLoading = m_bLoading;
    m_bLoading = true;
    m_listFace.SetCurSel(m_listFace.FindStringExact(-1, cache->m_logFont.lfFaceName));
    m_listStyle.SetCurSel(FindItemData(m_listStyle, static_cast<DWORD_PTR>(cache->m_logFont.lfWeight)));
    // Heights are tenths of a point: 125 gives 12 and selects that entry, while 130 gives 13,
    // which is not in kSizes and leaves the list without a selection.
    const int points = cache->m_logFont.lfHeight / 10;
    m_listSize.SetCurSel(points > 0 ? FindItemData(m_listSize, static_cast<DWORD_PTR>(points)) : CB_ERR);
    m_bLoading = wasLoading;
    // Comes after the selections because the sample is built from the lists, not from the cache. A
    // list left without a selection brings up its message here.
    UpdateSample();
}

void CPPFont::SaveControls()
{
    // A list without a selection leaves its field of the cache as it was. m_bChanged is not
    // touched, so for an unedited item the values stored here stay in the cache and
    // CPPFontCache::Apply does not pass them on.
    CPPFontCache* cache = GetCurrentCache();
    if (!cache)
        return;
    // What the lists show, edited or not: a size between the list's whole
    // points is written as the one shown once anything else of the item is.
    if (m_listFace.GetCurSel() != CB_ERR)
        cache->SetFaceName(m_listFace.GetLBText(m_listFace.GetCurSel()));
    if (m_listStyle.GetCurSel() != CB_ERR)
        cache->m_logFont.lfWeight = static_cast<LONG>(m_listStyle.GetItemData(m_listStyle.GetCurSel()));
    if (m_listSize.GetCurSel() != CB_ERR)
        cache->m_logFont.lfHeight = static_cast<LONG>(m_listSize.GetItemData(m_listSize.GetCurSel())) * 10;
}

void CPPFont::ApplyCaches()
{
    if (CPPFontCache* cache = GetCurrentCache())
        cache->Apply();
}

void CPPFont::SetSampleFont(CFont*) {}

void CPPFont::SetSampleControlFont(CFont* font)
{
    CStatic sample;
    if (sample.Attach(GetDlgItem(kSample)))
        sample.SetFont(font, TRUE);
}

bool CPPFont::ValidateFont()
{
    // The order of the table decides which message appears when several lists lack a selection.
    const struct {
        CComboBox* list;
        UINT message;
    } checks[] = {{&m_listFace, IDS_NO_FONT_NAME}, {&m_listStyle, IDS_NO_FONT_STYLE}, {&m_listSize, IDS_NO_FONT_SIZE}};
    for (const auto& check : checks) {
        if (check.list->GetCurSel() != CB_ERR)
            continue;
        ShowMessage(check.message);
        check.list->SetFocus();
        return false;
    }
    return true;
}

void CPPFont::UpdateSample()
{
    // Past this point all three lists have a selection, which the reads by GetCurSel below rely
    // on.
    if (!ValidateFont())
        return;
    LOGFONT lf;
    lf.lfCharSet = ANSI_CHARSET;
    const std::string face = m_listFace.GetLBText(m_listFace.GetCurSel());
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfWeight = static_cast<LONG>(m_listStyle.GetItemData(m_listStyle.GetCurSel()));
    // CreatePointFontIndirect takes tenths of a point, so the entry 12 becomes 120.
    lf.lfHeight = static_cast<LONG>(m_listSize.GetItemData(m_listSize.GetCurSel())) * 10;
    auto font = std::make_unique<CFont>();
    if (!font->CreatePointFontIndirect(&lf))
        return;
    // The new font is handed over before m_pSampleFont releases the old one, so a sample control
    // is not left with a destroyed font in between.
    SetSampleFont(font.get());
    m_pSampleFont = std::move(font);
}

void CPPFont::OnFontListChanged()
{
    if (m_bLoading)
        return;
    MarkChanged();
    UpdateSample();
}

void CPPFont::MarkChanged()
{
    // Repeated from OnFontListChanged because derived pages can call this directly.
    if (m_bLoading)
        return;
    if (CPPFontCache* cache = GetCurrentCache())
        cache->m_bChanged = true;
    SetModified(TRUE);
}

void CPPFont::ShowMessage(UINT stringId) { ShowPageMessage(this, stringId); }

void CPPFont::FocusField(int id)
{
    CEdit edit;
    if (edit.Attach(GetDlgItem(id))) {
        edit.SetFocus();
        edit.SetSel(0, -1);
    }
}

BOOL CPPFont::OnApply()
{
    // Must come before ApplyCaches, which writes from the caches. Saving the current one is
    // enough: a page with several saves each item as the user leaves it.
    SaveControls();
    ApplyCaches();
    return CPropertyPage::OnApply();
}

BOOL CPPFont::OnKillActive()
{
    if (!CheckPage())
        return FALSE;
    return CPropertyPage::OnKillActive();
}

BOOL CPPFont::OnSetActive()
{
    if (CPPFontCache* cache = GetCurrentCache())
        SaveLastPage(this, cache->m_pOwner);
    return CPropertyPage::OnSetActive();
}

} // namespace Plotra
