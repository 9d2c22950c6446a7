#pragma once
// Form views: a view whose face is a dialog layout (res/dialogs/), built in
// code in the form font and placed in a scrolling area, so that a pane
// smaller than the layout scrolls. Controls are found by their control ids;
// their tooltips come from the layout. The layout's size for the form font
// is what GetDialogTemplateSize gives with the view's window as reference.

#include "platform/ui/View.h"

#include <string>

class QFont;
class QScrollArea;

// The font every form layout is drawn and measured in.
QFont GetFormFont();

// A text colour that leaves the control's own.
constexpr COLORREF CLR_DEFAULT_TEXT = 0xFFFFFFFF;

class CFormView : public CView {
public:
    explicit CFormView(UINT templateId);
    ~CFormView() override;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    // The layout's size in pixels for the form font; FALSE when it does not
    // exist.
    BOOL GetTemplateSize(int& width, int& height) const;

    // The form's control of id `id`; null without a window or such a control.
    QWidget* GetDlgItem(int id) const;
    // Setting the text a control has already changes nothing on the screen.
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    // The colour a control's text is drawn in; CLR_DEFAULT_TEXT gives it
    // its own back.
    void SetDlgItemTextColor(int id, COLORREF color);
    COLORREF GetDlgItemTextColor(int id) const;

protected:
    QWidget* CreateViewWidget(QWidget* parent) override;
    void OnSize(UINT type, int cx, int cy) override;

    UINT m_nIDTemplate;

private:
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pPage = nullptr;
};
