/*
 * Thin wrappers give Qt widgets the calls and return values of Win32 dialog controls. A wrapper
 * serves the widget given to Attach until Detach, and Accepts decides which kinds it takes. The
 * typed methods cast that widget on use, and do nothing or return a default when there is none.
 * Typing limits, character filters and the sorted mark live on the Qt widget itself, as validator,
 * event filter and property, so another wrapper attached to the same widget finds them there. Text
 * set by code goes through SetTextByCode, which lifts the typing rules for that moment.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QValidator>
#include <QSignalBlocker>
#include <QVariant>

#include <algorithm>
#include <tuple>

namespace {

const char* const kSortedProperty = "ostrelSorted";

// What the user may type into an edit. Qt runs a validator after every
// change of the text; the rules compare with the text as it stood before
// the change (and let any text set by code through), so that only typing is
// limited and a text over the limit can still be shortened.
class TypingRules final : public QValidator {
public:
    TypingRules(QLineEdit* edit, bool digitsOnly) : QValidator(edit), m_last(edit->text()), m_digitsOnly(digitsOnly)
    {
        // Qt validates a change before it emits textChanged, so during validate m_last still holds
        // the text from before the change.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_last = text; });
    }

    State validate(QString& input, int&) const override
    {
        if (m_setByCode)
            return Acceptable;
        // Only growth past the limit is refused. With a limit of 5 and 8 characters set by code,
        // deleting one (7) passes, while typing one more (9) is undone.
        if (m_limit > 0 && input.size() > m_limit && input.size() > m_last.size())
            return Invalid;
        // Counting non-digits instead of forbidding them lets a text such as "-5", set by code,
        // stay editable: "-57" still has one and passes, "-5a" has two and is refused.
        if (m_digitsOnly && NonDigits(input) > NonDigits(m_last))
            return Invalid;
        return Acceptable;
    }

    // Greatest length in characters; 0 means no limit.
    int m_limit = 0;
    // True only while SetTextByCode runs; validate then accepts whatever it is given.
    bool m_setByCode = false;

private:
    static qsizetype NonDigits(const QString& s)
    {
        qsizetype n = 0;
        for (QChar c : s)
            if (!c.isDigit())
                ++n;
        return n;
    }

    QString m_last;
    bool m_digitsOnly;
};

TypingRules* RulesOf(const QLineEdit* edit)
{
    // TypingRules has no Q_OBJECT, so qobject_cast cannot tell it from other validators.
    // validator() returns a const pointer, and the cast drops that so that the limit and the flag
    // can be changed. Null for a null edit, no validator or one of another kind.
    return edit ? const_cast<TypingRules*>(dynamic_cast<const TypingRules*>(edit->validator())) : nullptr;
}

QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}

void SetTextByCode(QLineEdit* edit, const QString& text)
{
    TypingRules* rules = RulesOf(edit);
    if (rules)
        rules->m_setByCode = true;
    edit->setText(text);
    if (rules)
        rules->m_setByCode = false;
}

// Refuses the typed characters a filter does not take, with a beep.
class CharFilter final : public QObject {
public:
    CharFilter(QLineEdit* edit, std::function<bool(unsigned char)> accept) : QObject(edit), m_accept(std::move(accept))
    {
        // SetCharFilter finds the filter to replace by this name, so the two strings must stay the
        // same.
        setObjectName(QStringLiteral("ostrelCharFilter"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text (arrows, Shift) and the two deleting keys bypass the predicate, so the
        // user can still move about and remove text.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return false;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            // The predicate takes one byte, so a character outside ASCII is refused before it is
            // asked. One refused character drops the whole key press.
            if (u > 0x7F || !m_accept(static_cast<unsigned char>(u))) {
                MessageBeep(MB_DEFAULT_BEEP);
                return true;
            }
        }
        return false;
    }

private:
    std::function<bool(unsigned char)> m_accept;
};

} // namespace

void InstallEditTypingRules(QLineEdit* edit, bool digitsOnly)
{
    // The edit is the validator's parent and so deletes it. A second call installs fresh rules
    // with no limit; set the limit after it.
    if (edit)
        edit->setValidator(new TypingRules(edit, digitsOnly));
}

void SetEditTypingLimit(QLineEdit* edit, int chars)
{
    if (!edit)
        return;
    // An edit without rules gets them here, with any character allowed, so the limit works on an
    // edit that was never set up. Rules already present keep their digits-only setting.
    if (!RulesOf(edit))
        InstallEditTypingRules(edit, false);
    RulesOf(edit)->m_limit = std::max(chars, 0);
}

int GetEditTypingLimit(const QLineEdit* edit)
{
    const TypingRules* rules = RulesOf(edit);
    return rules ? rules->m_limit : 0;
}

void SetComboSorted(QComboBox* combo, bool sorted)
{
    // Only marks the box: entries already there are not reordered. AddString reads the mark;
    // InsertString puts an entry where it is told, sorted or not.
    if (combo)
        combo->setProperty(kSortedProperty, sorted);
}

bool IsComboSorted(const QComboBox* combo)
{
    return combo && combo->property(kSortedProperty).toBool();
}

// --- CControlWnd ---

BOOL CControlWnd::Attach(QWidget* control)
{
    // A refused widget leaves the present attachment untouched. OnDetaching runs while m_control
    // is still the old widget, OnAttached once it is the new one.
    if (!control || !Accepts(control))
        return FALSE;
    if (m_control)
        OnDetaching();
    m_control = control;
    OnAttached();
    return TRUE;
}

QWidget* CControlWnd::Detach()
{
    if (m_control)
        OnDetaching();
    QWidget* control = m_control.data();
    m_control = nullptr;
    return control;
}

bool CControlWnd::Accepts(const QWidget*) const
{
    return true;
}

BOOL CControlWnd::EnableWindow(BOOL enable)
{
    if (!m_control)
        return FALSE;
    // Returns the state before the call, as Win32 does: TRUE if the control was disabled. Without
    // a control the answer is FALSE as well.
    const BOOL wasDisabled = IsWindowEnabled() ? FALSE : TRUE;
    m_control->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CControlWnd::IsWindowEnabled() const
{
    // Qt marks the children of a disabled widget too; only an explicit
    // disable is the control's own.
    return m_control && !m_control->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
}

BOOL CControlWnd::ShowWindow(int cmdShow)
{
    if (!m_control)
        return FALSE;
    const BOOL wasShown = IsWindowVisible();
    // Zero hides; any other show command just shows. As with EnableWindow, the result is the
    // earlier state, not success.
    m_control->setVisible(cmdShow != 0);
    return wasShown;
}

BOOL CControlWnd::IsWindowVisible() const
{
    // Asks whether the control itself is hidden, not whether it is on screen: in a dialog not
    // shown yet, a control that nobody hid counts as visible.
    return m_control && !m_control->isHidden() ? TRUE : FALSE;
}

void CControlWnd::SetWindowText(const std::string& text)
{
    QWidget* w = m_control.data();
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(ToQ(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(ToQ(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        SetTextByCode(edit, ToQ(text));
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A box without an edit field can only show one of its entries, so its text is left alone;
        // use SetCurSel or SelectString there.
        if (combo->lineEdit())
            SetTextByCode(combo->lineEdit(), ToQ(text));
    } else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(ToQ(text));
    else if (w)
        w->setWindowTitle(ToQ(text));
}

std::string CControlWnd::GetWindowText() const
{
    const QWidget* w = m_control.data();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().toStdString();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText().toStdString();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title().toStdString();
    return w ? w->windowTitle().toStdString() : std::string();
}

void CControlWnd::SetFocus()
{
    if (m_control)
        m_control->setFocus(Qt::OtherFocusReason);
}

void CControlWnd::SetFont(const CFont* font, BOOL redraw)
{
    if (!m_control || !font)
        return;
    m_control->setFont(ToQFont(font->m_logFont));
    if (redraw)
        m_control->update();
}

// --- CStatic ---

bool CStatic::Accepts(const QWidget* control) const
{
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QGroupBox*>(control);
}

// --- CButton ---

bool CButton::Accepts(const QWidget* control) const
{
    return qobject_cast<const QAbstractButton*>(control) != nullptr;
}

int CButton::GetCheck() const
{
    // Check boxes come first because they alone have a third state, which isChecked() cannot
    // report. Other buttons, radio buttons for instance, answer checked or unchecked, and a plain
    // push button is unchecked.
    if (const auto* box = qobject_cast<const QCheckBox*>(m_control.data())) {
        switch (box->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        case Qt::Unchecked:
            break;
        }
        return BST_UNCHECKED;
    }
    const auto* button = qobject_cast<const QAbstractButton*>(m_control.data());
    return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (auto* box = qobject_cast<QCheckBox*>(m_control.data())) {
        if (check == BST_INDETERMINATE) {
            // The box stays tristate afterwards, as the other branch does not switch it back: the
            // user's clicks can then reach the middle state too.
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setCheckState(check ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(m_control.data());
    // With no third state here, BST_INDETERMINATE also counts as checked. A button that is not
    // checkable is left alone.
    if (button && button->isCheckable())
        button->setChecked(check != BST_UNCHECKED);
}

// --- CEdit ---

bool CEdit::Accepts(const QWidget* control) const
{
    return qobject_cast<const QLineEdit*>(control) != nullptr;
}

void CEdit::LimitText(int chars)
{
    SetEditTypingLimit(qobject_cast<QLineEdit*>(m_control.data()), chars);
}

int CEdit::GetLimitText() const
{
    return GetEditTypingLimit(qobject_cast<const QLineEdit*>(m_control.data()));
}

void CEdit::SetSel(int start, int end)
{
    auto* edit = qobject_cast<QLineEdit*>(m_control.data());
    if (!edit)
        return;
    const int length = static_cast<int>(edit->text().size());
    // Start is clamped first because it is the lower bound for end. In a text of 5 characters (2,
    // 99) selects the last 3, (0, -1) selects all, and (4, 1) selects nothing because end is
    // raised to 4.
    start = std::clamp(start, 0, length);
    end = end < 0 ? length : std::clamp(end, start, length);
    edit->setSelection(start, end - start);
}

// --- CComboBox ---

bool CComboBox::Accepts(const QWidget* control) const
{
    return qobject_cast<const QComboBox*>(control) != nullptr;
}

QComboBox* CComboBox::Combo() const
{
    return qobject_cast<QComboBox*>(m_control.data());
}

int CComboBox::AddString(const std::string& text)
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    int index = combo->count();
    if (IsComboSorted(combo)) {
        const QString q = ToQ(text);
        index = 0;
        // Stops at the first entry that sorts after the new one, ignoring case, so equal entries
        // keep their order of arrival: "Beta" added to "Alpha", "beta" goes to index 2. This
        // relies on the entries already being in order.
        while (index < combo->count() && QString::compare(combo->itemText(index), q, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

int CComboBox::InsertString(int index, const std::string& text)
{
    QComboBox* combo = Combo();
    if (!combo || index > combo->count())
        return CB_ERR;
    // A negative index appends; one past the count was refused above, while the count itself is a
    // valid place.
    if (index < 0)
        index = combo->count();
    // Adding to an empty box must not select the new entry.
    const int selected = combo->currentIndex();
    // Saved because setting the current index below overwrites what the user typed in an editable
    // box.
    const QString editText = combo->currentText();
    // Listeners must not take the index changes below for a choice by the user.
    const QSignalBlocker block(combo);
    combo->insertItem(index, ToQ(text), QVariant::fromValue<qulonglong>(0));
    // The same entry stays selected: with entry 2 selected, inserting at 1 makes it 3, and
    // inserting at 3 leaves it at 2.
    combo->setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
    if (combo->isEditable())
        SetTextByCode(combo->lineEdit(), editText);
    return index;
}

int CComboBox::DeleteString(int index)
{
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    const int selected = combo->currentIndex();
    const QString editText = combo->currentText();
    const QSignalBlocker block(combo);
    combo->removeItem(index);
    // The selection does not move to a neighbour of a removed entry.
    combo->setCurrentIndex(selected == index ? -1 : (selected > index ? selected - 1 : selected));
    // In an editable box the text stays even when its entry was the one removed. The result is the
    // number of entries left.
    if (combo->isEditable())
        SetTextByCode(combo->lineEdit(), editText);
    return combo->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* combo = Combo()) {
        // Blocked for the same reason as in InsertString: emptying the list is no choice by the
        // user.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setCurrentIndex(-1);
    }
}

int CComboBox::GetCount() const
{
    const QComboBox* combo = Combo();
    return combo ? combo->count() : 0;
}

int CComboBox::GetCurSel() const
{
    const QComboBox* combo = Combo();
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    // An index out of range, -1 included, clears the selection and still returns CB_ERR, so that
    // result does not mean nothing changed. Signals are not blocked here, unlike in InsertString
    // and DeleteString, so listeners hear of a change.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    const QComboBox* combo = Combo();
    // The error is CB_ERR converted to DWORD_PTR; callers must compare in that type. An entry
    // whose data was never set gives 0.
    if (!combo || index < 0 || index >= combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(combo->itemData(index).toULongLong());
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

std::string CComboBox::GetLBText(int index) const
{
    const QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return {};
    return combo->itemText(index).toStdString();
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const
{
    const QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    const QString q = ToQ(text);
    // The search begins after startAfter, so -1 covers the whole list, and it ends at the last
    // entry without wrapping: in a list of 4, startAfter 1 looks at 2 and 3 only.
    for (int i = std::max(startAfter + 1, 0); i < combo->count(); ++i)
        if (QString::compare(combo->itemText(i), q, Qt::CaseInsensitive) == 0)
            return i;
    return CB_ERR;
}

int CComboBox::FindString(int startAfter, const std::string& text) const
{
    const QComboBox* combo = Combo();
    if (!combo)
        return CB_ERR;
    const QString q = ToQ(text);
    // Same range as FindStringExact, but the text need only begin the entry. An empty text matches
    // the first entry looked at.
    for (int i = std::max(startAfter + 1, 0); i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(q, Qt::CaseInsensitive))
            return i;
    return CB_ERR;
}

int CComboBox::SelectString(int startAfter, const std::string& text)
{
    // Matches by beginning, not by the whole text: "Al" selects "Alpha". When nothing matches, the
    // selection stays as it was.
    const int index = FindString(startAfter, text);
    if (index != CB_ERR)
        SetCurSel(index);
    return index;
}

// --- CSpinButtonCtrl ---

bool CSpinButtonCtrl::Accepts(const QWidget* control) const
{
    return GetDialogControlKind(control) == DialogItemKind::Spin;
}

void CSpinButtonCtrl::SetRange(int minimum, int maximum)
{
    SetSpinRange(m_control.data(), minimum, maximum);
}

void CSpinButtonCtrl::GetRange(int& minimum, int& maximum) const
{
    std::tie(minimum, maximum) = GetSpinRange(m_control.data());
}

// --- CSliderCtrl ---

bool CSliderCtrl::Accepts(const QWidget* control) const
{
    return qobject_cast<const QSlider*>(control) != nullptr;
}

QSlider* CSliderCtrl::Slider() const
{
    return qobject_cast<QSlider*>(m_control.data());
}

void CSliderCtrl::SetRange(int minimum, int maximum)
{
    // Qt moves the present value into the new range, so this can change the position.
    if (QSlider* slider = Slider())
        slider->setRange(minimum, maximum);
}

int CSliderCtrl::GetRangeMin() const
{
    const QSlider* slider = Slider();
    return slider ? slider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    const QSlider* slider = Slider();
    return slider ? slider->maximum() : 0;
}

void CSliderCtrl::SetPos(int position)
{
    if (QSlider* slider = Slider())
        slider->setValue(position);
}

int CSliderCtrl::GetPos() const
{
    const QSlider* slider = Slider();
    return slider ? slider->value() : 0;
}

void CEdit::SetCharFilter(std::function<bool(unsigned char)> accept)
{
    auto* edit = qobject_cast<QLineEdit*>(m_control.data());
    if (!edit)
        return;
    // Deleting the old filter also uninstalls it, so at most one is active and an empty predicate
    // just removes it. The name does the matching: without Q_OBJECT the type alone would fit any
    // QObject child.
    delete edit->findChild<CharFilter*>(QStringLiteral("ostrelCharFilter"), Qt::FindDirectChildrenOnly);
    // Taken before accept is moved from, since its state afterwards is unspecified.
    const bool filtered = static_cast<bool>(accept);
    if (filtered)
        edit->installEventFilter(new CharFilter(edit, std::move(accept)));
    // The filter sees key presses only. The context menu's paste and dropped text would go past
    // it, so both are off while a filter is set and return when it is removed.
    edit->setContextMenuPolicy(filtered ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    edit->setAcceptDrops(!filtered);
}

void CStatic::SetColors(COLORREF background, COLORREF text)
{
    // Labels only; CStatic also accepts a group box, which is left unchanged here.
    auto* label = qobject_cast<QLabel*>(m_control.data());
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    palette.setColor(QPalette::WindowText, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    label->setPalette(palette);
    // Without this the label would not fill its area with the Window colour set above.
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    label->update();
}
