/*
 * Builds a view's window from a dialog template and reads or changes its controls by id.
 * CreateViewWidget makes a scroll area inside the view's widget and the page inside that area;
 * OnSize then keeps the area as large as the view. The text and colour methods find their control
 * through GetDlgItem, which gives null when there is no window or page, so calls made before
 * creation do nothing or return empty and default values.
 */
#include "platform/ui/FormView.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WndWidget.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QVariant>

namespace {

const char* const kTextColorProperty = "ostrelTextColor";

// Reads text from where SetDlgItemText writes it, so that its comparison holds: the window title
// serves controls that are neither line edits nor labels.
QString ControlText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return control->windowTitle();
}

} // namespace

QFont GetFormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

CFormView::CFormView(UINT templateId) : m_nIDTemplate(templateId) {}

CFormView::~CFormView() = default;

QWidget* CFormView::CreateViewWidget(QWidget* parent)
{
    QWidget* widget = CView::CreateViewWidget(parent);
    widget->setFont(GetFormFont());
    m_pScroll = new QScrollArea(widget);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    // The page fills a larger pane, as the form's own window would, and the
    // pane scrolls when it is smaller than the layout.
    m_pScroll->setWidgetResizable(true);
    // The page is built inside the area so that it measures in the form font.
    m_pPage = BuildPageFromTemplate(m_nIDTemplate, m_pScroll->viewport());
    if (m_pPage) {
        // The resizable area may shrink the page down to its minimum size, so the layout's size is
        // made the minimum. A 400x300 page in a 300x200 pane stays 400x300 and scrolls; in a
        // 600x500 pane it grows.
        m_pPage->setMinimumSize(m_pPage->size());
        m_pScroll->setWidget(m_pPage);
    }
    return widget;
}

void CFormView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // Null until CreateViewWidget has run.
    if (m_pScroll)
        m_pScroll->setGeometry(0, 0, cx, cy);
}

BOOL CFormView::GetTemplateSize(int& width, int& height) const
{
    if (QWidget* w = GetWidget())
        return GetDialogTemplateSize(m_nIDTemplate, w, width, height) ? TRUE : FALSE;
    return FALSE;
}

QWidget* CFormView::GetDlgItem(int id) const
{
    // The page lives inside the view's widget and goes with it, so m_pPage is used only while
    // GetWidget still gives one.
    return GetWidget() && m_pPage ? FindDialogControl(m_pPage, id) : nullptr;
}

void CFormView::SetDlgItemText(int id, const std::string& text)
{
    QWidget* control = GetDlgItem(id);
    if (!control)
        return;
    const QString value = QString::fromStdString(text);
    if (ControlText(control) == value)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
        // A value box shows the start of a value too long for it.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(value);
    } else {
        control->setWindowTitle(value);
    }
}

std::string CFormView::GetDlgItemText(int id) const
{
    const QWidget* control = GetDlgItem(id);
    return control ? ControlText(control).toStdString() : std::string();
}

void CFormView::SetDlgItemTextColor(int id, COLORREF color)
{
    QWidget* control = GetDlgItem(id);
    if (!control || GetDlgItemTextColor(id) == color)
        return;
    // The property remembers the colour as given, which GetDlgItemTextColor reads back; without
    // the property a control counts as having the default.
    control->setProperty(kTextColorProperty, QVariant::fromValue(static_cast<uint>(color)));
    QPalette palette = control->palette();
    const QPalette standard = control->parentWidget() ? control->parentWidget()->palette() : QPalette();
    const QColor qcolor = color == CLR_DEFAULT_TEXT ? standard.color(QPalette::Text)
                                                    : QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    const QColor windowText =
        color == CLR_DEFAULT_TEXT ? standard.color(QPalette::WindowText) : qcolor;
    // Both roles are set because line edits draw with Text and labels with WindowText.
    palette.setColor(QPalette::Text, qcolor);
    palette.setColor(QPalette::WindowText, windowText);
    control->setPalette(palette);
}

COLORREF CFormView::GetDlgItemTextColor(int id) const
{
    const QWidget* control = GetDlgItem(id);
    const QVariant v = control ? control->property(kTextColorProperty) : QVariant();
    return v.isValid() ? static_cast<COLORREF>(v.toUInt()) : CLR_DEFAULT_TEXT;
}
