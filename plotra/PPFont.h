#pragma once
// What the pages of a chart's "Properties" sheet share. A page edits
// copies: one cache per component, filled when the page is made, shown one
// at a time (chosen in the Item list), written back on OK or Apply only
// when it was edited. CPPFont is the font page most pages are built on:
// three lists (face, style, size) show the current cache's font and a
// sample text shows it. Used alone with a font of its own (template 109),
// it is a complete font page for any window that has an IFont.
//
// Filling the controls marks nothing changed, and a field the user did not
// touch keeps the component's own value, so looking through a page and
// pressing OK writes nothing.

#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/PropertyPage.h"
#include "plotra/Component.h"
#include "plotra/Interfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Plotra {

// A font's size (tenths of a point), weight and face name as a page edits
// them; the colour is no page's business.
class CPPFontCache {
public:
    // `owner`: the window that remembers the page last shown (may be null).
    CPPFontCache(IFont* font, _IWnd* owner);
    virtual ~CPPFontCache() = default;
    CPPFontCache(const CPPFontCache&) = delete;
    CPPFontCache& operator=(const CPPFontCache&) = delete;

    // When changed: size, weight and face to the font, then not changed.
    virtual void Apply();

    // Cut to the 31 characters a face name holds.
    void SetFaceName(const std::string& face);
    // The string the Item list shows the cache's component under.
    UINT GetNameId() const { return m_nNameId; }

    LOGFONT m_logFont;
    UINT m_nNameId = 0;
    IFont* m_pFont;
    _IWnd* m_pOwner;
    bool m_bChanged = false;
};

class CPPFont : public CPropertyPage {
public:
    // With a font the page edits it through a cache of its own; the
    // component pages pass none and supply their caches. `captionId` 0
    // keeps the template's caption.
    explicit CPPFont(UINT templateId, IFont* font = nullptr, _IWnd* owner = nullptr, UINT captionId = 0);
    ~CPPFont() override;

    // The controls into the current cache, then every edited cache written
    // back, then the base.
    BOOL OnApply() override;
    // The page is left only when its check passes.
    BOOL OnKillActive() override;
    // Keeps the page's index with the owner of the current cache.
    BOOL OnSetActive() override;

    // Checks the lists and shows their font in the sample.
    void UpdateSample();
    // All three lists have a selection; else the message for the first
    // without one, the focus on it, and false.
    bool ValidateFont();

protected:
    BOOL OnInitDialog() override;

    // The current cache into the controls, and back. Saving never marks a
    // cache changed, and stores only the fields the user edited.
    virtual void LoadControls();
    virtual void SaveControls();
    virtual CPPFontCache* GetCurrentCache();
    virtual void ApplyCaches();
    // The sample text's new font; the base has no sample.
    virtual void SetSampleFont(CFont* font);
    // The check run before the page is left.
    virtual bool CheckPage() { return ValidateFont(); }
    // Face names the page offers beside the system's scalable families,
    // when the system draws them in a scalable font: those of its caches.
    virtual std::vector<std::string> GetCachedFaceNames();

    // A user's edit of the current cache: changed, and the page modified.
    // Nothing while the controls are being filled.
    void MarkChanged();
    // The page's message box: the library's title, an exclamation, OK.
    void ShowMessage(UINT stringId);
    // Moves the focus to a field and selects its whole text.
    void FocusField(int id);
    // The sample control's font: the sample font.
    void SetSampleControlFont(CFont* font);

    CComboBox m_listFace;
    CComboBox m_listStyle;
    CComboBox m_listSize;
    std::unique_ptr<CFont> m_pSampleFont;
    std::unique_ptr<CPPFontCache> m_pCache;
    // True while the controls are being filled.
    bool m_bLoading = false;

private:
    void OnFontListChanged();
};

// Keeps `page`'s index in its sheet with `owner` (null: nothing).
void SaveLastPage(CPropertyPage* page, _IWnd* owner);
// The text of a library string.
std::string PageString(UINT id);
// A message box of `page` as every chart page shows its messages.
void ShowPageMessage(CWnd* page, UINT stringId);
// The first entry of `list` whose item data is `data`, or CB_ERR.
int FindItemData(const CComboBox& list, DWORD_PTR data);
// The same for a number; CB_ERR for a negative one.
int FindItemValue(const CComboBox& list, int value);
// The entry the user chose in an Item list whose entries carry caches:
// null when it is the current one, or when `check` refuses to leave the
// current one (whose entry is then selected again).
void* ChooseItem(CComboBox& list, const void* current, const std::function<bool()>& check);

// A font page over components of one kind, one cache each, chosen in the
// Item list (1015); the first is current. A change of item first runs the
// page's check and stays when it fails.
template <class Cache>
class CPPComponentPage : public CPPFont {
public:
    explicit CPPComponentPage(UINT templateId, UINT captionId = 0) : CPPFont(templateId, nullptr, nullptr, captionId)
    {
        MapNotify(kItemList, CBN_SELCHANGE, [this] { OnItemChanged(); });
    }

    Cache* GetCurrent() const { return m_pCurrent; }
    const std::vector<std::unique_ptr<Cache>>& GetCaches() const { return m_caches; }

protected:
    static constexpr int kItemList = 1015;

    BOOL OnInitDialog() override
    {
        m_listItem.Attach(GetDlgItem(kItemList));
        for (const auto& cache : m_caches) {
            const int index = m_listItem.AddString(PageString(cache->GetNameId()));
            m_listItem.SetItemData(index, reinterpret_cast<DWORD_PTR>(cache.get()));
            if (cache.get() == m_pCurrent)
                m_listItem.SetCurSel(index);
        }
        if (!IsItemListEnabled())
            m_listItem.EnableWindow(FALSE);
        FillLists();
        return CPPFont::OnInitDialog();
    }

    CPPFontCache* GetCurrentCache() override { return m_pCurrent; }
    void ApplyCaches() override
    {
        for (const auto& cache : m_caches)
            cache->Apply();
    }
    std::vector<std::string> GetCachedFaceNames() override
    {
        std::vector<std::string> faces;
        for (const auto& cache : m_caches)
            faces.emplace_back(cache->m_logFont.lfFaceName);
        return faces;
    }
    // Fills the page's own lists before the font lists show the cache.
    virtual void FillLists() {}
    // Whether the Item list is usable with the caches there are.
    virtual bool IsItemListEnabled() const { return true; }
    void AddCache(std::unique_ptr<Cache> cache)
    {
        m_caches.push_back(std::move(cache));
        if (!m_pCurrent)
            m_pCurrent = m_caches.front().get();
    }

    std::vector<std::unique_ptr<Cache>> m_caches;
    Cache* m_pCurrent = nullptr;
    CComboBox m_listItem;

private:
    void OnItemChanged()
    {
        auto* next = static_cast<Cache*>(ChooseItem(m_listItem, m_pCurrent, [this] { return CheckPage(); }));
        if (!next)
            return;
        SaveControls();
        m_pCurrent = next;
        LoadControls();
    }
};

} // namespace Plotra
