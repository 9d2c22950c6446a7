/*
 * Turns layout tables into Qt widgets and answers later questions about those widgets.
 * Registration cuts a table into one resource per head item; the builders look that resource up in
 * the current module, scale it by the font of the new window and let BuildControls make the
 * controls. What a control was in its layout stays on it as dynamic properties, which the look-ups
 * for id, kind, radio group and spin range read back. User actions travel the other way: a Qt
 * signal runs a lambda that calls Notify, which sends WM_COMMAND to the CWnd of the dialog or
 * page. A layout must be registered before it can be built.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/MessageBox.h"
#include "platform/ModuleState.h"
#include "platform/StringTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SimpleCombo.h"
#include "platform/ui/WndWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace {

// Keys of the dynamic properties that tie a plain Qt widget to its layout item. A widget without
// them counts as no built control: the look-ups below then fall back to IDC_STATIC,
// DialogItemKind::Dialog or an empty group.
const char* const kControlIdProperty = "ostrelControlId";
const char* const kControlKindProperty = "ostrelControlKind";
const char* const kRadioGroupProperty = "ostrelRadioGroup";
const char* const kSpinMinimumProperty = "ostrelSpinMinimum";
const char* const kSpinMaximumProperty = "ostrelSpinMaximum";

// A view into the registered table, not a copy: it owns nothing, and items[0] is the head because
// registration starts a block at its Dialog item.
struct LayoutTable {
    const DialogItem* items;
    std::size_t count;
};

// The layout of template `templateId` in the current module: its head item
// and the items that follow it.
bool FindTemplate(UINT templateId, LayoutTable& table, const DialogItem*& head)
{
    const auto item = AfxFindResource(ResourceKind::Dialog, templateId);
    if (!item)
        return false;
    // The cast relies on RegisterDialogTemplates storing DialogItem arrays under
    // ResourceKind::Dialog. On failure `table` and `head` stay as the caller set them.
    table = {static_cast<const DialogItem*>(item->data), item->count};
    head = table.items;
    return true;
}

// A dialog window: Escape (QDialog's reject) becomes the IDCANCEL command of
// the owning window, which decides whether and how the dialog ends.
class DialogWindow final : public CWndWidget<QDialog> {
public:
    using CWndWidget<QDialog>::CWndWidget;

    // With a CWnd attached the base reject is skipped, so the dialog stays open until that window
    // ends it. Without one, Escape closes the dialog as in any QDialog.
    void reject() override
    {
        if (CWnd* wnd = CWnd::FromWidget(this)) {
            wnd->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(IDCANCEL), static_cast<WORD>(BN_CLICKED)), 0);
            return;
        }
        QDialog::reject();
    }
};

// Packs a notification as WM_COMMAND carries it: id 1001 with EN_CHANGE (0x0300) gives 0x030003E9.
// Both halves are cut to 16 bits, so IDC_STATIC (-1) arrives as 0xFFFF. The owner comes as a
// QPointer, which turns null when the widget is destroyed, so a late signal never passes on a
// dangling pointer.
void Notify(const QPointer<QWidget>& owner, int id, UINT code)
{
    if (CWnd* wnd = CWnd::FromWidget(owner.data()))
        wnd->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)), 0);
}

// A label shows a mnemonic only when it has a buddy; without one the marks
// are dropped from what is shown.
QString WithoutMnemonics(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps the character after it: "&Name" becomes "Name" and "A && B"
        // becomes "A & B". A '&' at the very end marks nothing and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// A push button whose check state only code changes.
class CPushLikeButton final : public QPushButton {
public:
    // Must be checkable, or setChecked from code would have no effect.
    CPushLikeButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setCheckable(true); }

protected:
    // Qt calls this on a click to flip the check. Left empty, the click still emits clicked but
    // leaves the state alone.
    void nextCheckState() override {}
};

QWidget* MakeCheckBox(const QString& text, QWidget* owner, const QPointer<QWidget>& notifyTo, int id)
{
    auto* box = new QCheckBox(text, owner);
    // QCheckBox has flipped its state by the time clicked is emitted, so the handler of BN_CLICKED
    // reads the new one. The owner as context object ends the connection when it is destroyed.
    QObject::connect(box, &QAbstractButton::clicked, owner, [notifyTo, id] { Notify(notifyTo, id, BN_CLICKED); });
    return box;
}

QWidget* MakeRadio(const QString& text, QWidget* owner, const QPointer<QWidget>& notifyTo, int id)
{
    auto* radio = new QRadioButton(text, owner);
    // A click checks the button and clears the others of its layout
    // group, before the owner hears of it; code sets each one alone.
    radio->setAutoExclusive(false);
    // Must be connected before the notification below: Qt runs slots in the order of connection,
    // so the owner finds the group already settled. It also checks the clicked button again, since
    // without auto-exclusion a click on a checked button turns it off. The group is looked up at
    // click time because BuildControls assigns it only after this function returns.
    QObject::connect(radio, &QAbstractButton::clicked, owner, [radio] {
        for (QAbstractButton* b : GetRadioGroup(radio))
            b->setChecked(b == radio);
    });
    QObject::connect(radio, &QAbstractButton::clicked, owner, [notifyTo, id] { Notify(notifyTo, id, BN_CLICKED); });
    return radio;
}

// Two stacked arrows; BuildControls ties them to the edit before them.
QWidget* MakeSpin(QWidget* owner)
{
    auto* spin = new QWidget(owner);
    auto* column = new QVBoxLayout(spin);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(arrow);
        // Holding an arrow down emits clicked repeatedly, so the edit keeps stepping.
        button->setAutoRepeat(true);
        // Keeps the focus where it was, normally in the edit, while the arrows are clicked.
        button->setFocusPolicy(Qt::NoFocus);
        // Lets the layout divide whatever size the template gives between the arrows, regardless
        // of the size the buttons would ask for.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column->addWidget(button);
    }
    // Gives the spin a range from the start; without the properties GetSpinRange would read 0 and
    // 0.
    SetSpinRange(spin, 0, 100);
    return spin;
}

// The up arrow adds one to the edit's number, the down arrow takes one
// off, within the spin's range; text that is no number starts from the
// range's low end.
void BindSpin(QWidget* spin, QLineEdit* edit)
{
    const auto arrows = spin->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* button : arrows) {
        const int step = button->arrowType() == Qt::UpArrow ? 1 : -1;
        // The range is read at each click, so a later SetSpinRange takes effect without binding
        // again. The edit is the context object, so the connection ends with it.
        QObject::connect(button, &QToolButton::clicked, edit, [spin, edit, step] {
            const auto [low, high] = GetSpinRange(spin);
            bool number = false;
            const int now = edit->text().trimmed().toInt(&number);
            // With the range 0 to 100, "7" and the up arrow give 8, "100" and the up arrow stay at
            // 100, "250" and the down arrow give 100, and "abc" gives 0 with either arrow.
            const int next = number ? std::clamp(now + step, low, high) : low;
            edit->setText(QString::number(next));
        });
    }
}

// Makes the widget for one item and connects its signals to Notify, but sets neither geometry nor
// properties: BuildControls does that for all kinds alike. Null only for a Dialog item, which is
// no control.
QWidget* MakeControl(const DialogItem& item, QWidget* owner)
{
    const QString text = QString::fromUtf8(item.text);
    const QPointer<QWidget> notifyTo(owner);
    const int id = item.id;
    switch (item.kind) {
    case DialogItemKind::Progress: {
        auto* bar = new QProgressBar(owner);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case DialogItemKind::Static: {
        auto* label = new QLabel(text, owner);
        // CTL_CENTER wins when CTL_RIGHT is set as well; with neither, the text is aligned left.
        Qt::Alignment align = (item.style & CTL_CENTER) ? Qt::AlignHCenter
                              : (item.style & CTL_RIGHT) ? Qt::AlignRight
                                                         : Qt::AlignLeft;
        align |= (item.style & CTL_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
        label->setAlignment(align);
        // A vertically centred label is a single line; the others wrap within their width.
        label->setWordWrap(!(item.style & CTL_VCENTER));
        if (item.style & CTL_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case DialogItemKind::GroupBox: {
        auto* box = new QGroupBox(text, owner);
        // The box spans the controls it frames, so mouse events must pass through it as if it were
        // not there.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case DialogItemKind::Button: {
        auto* button = new QPushButton(text, owner);
        // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one
        // would then take Enter from the button marked CTL_DEFAULT.
        button->setAutoDefault(false);
        if (item.style & CTL_DEFAULT)
            button->setDefault(true);
        QObject::connect(button, &QAbstractButton::clicked, owner, [notifyTo, id] { Notify(notifyTo, id, BN_CLICKED); });
        return button;
    }
    case DialogItemKind::CheckBox:
    case DialogItemKind::Radio:
        // Covers both kinds, so a push-like radio button does not clear its neighbours on a click.
        // BuildControls still puts it in a radio group, and GetRadioGroup returns it.
        if (item.style & CTL_PUSHLIKE) {
            auto* button = new CPushLikeButton(text, owner);
            button->setAutoDefault(false);
            QObject::connect(button, &QAbstractButton::clicked, owner,
                             [notifyTo, id] { Notify(notifyTo, id, BN_CLICKED); });
            return button;
        }
        return item.kind == DialogItemKind::CheckBox ? MakeCheckBox(text, owner, notifyTo, id)
                                                     : MakeRadio(text, owner, notifyTo, id);
    case DialogItemKind::Edit: {
        auto* edit = new QLineEdit(owner);
        InstallEditTypingRules(edit, (item.style & CTL_NUMBER) != 0);
        if (item.style & CTL_READONLY) {
            // A box that only shows a value lies on the face colour, as the
            // user knows read-only boxes, and keeps its border.
            edit->setReadOnly(true);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        // textChanged also fires for setText, so code that fills the edit, and the arrows of a
        // spin, raise EN_CHANGE too. The combo boxes below use textEdited, which only typing
        // raises.
        QObject::connect(edit, &QLineEdit::textChanged, owner, [notifyTo, id] { Notify(notifyTo, id, EN_CHANGE); });
        return edit;
    }
    case DialogItemKind::Combo: {
        QComboBox* combo = (item.style & CTL_SIMPLE) ? new SimpleComboBox(owner) : new QComboBox(owner);
        if (item.style & CTL_SIMPLE) {
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, owner,
                             [notifyTo, id] { Notify(notifyTo, id, CBN_EDITCHANGE); });
        } else if (item.style & CTL_EDITABLE) {
            // Must come before the connection below: a combo box has no line edit until it is
            // editable.
            combo->setEditable(true);
            // Otherwise Enter would add the typed text to the entries.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, owner,
                             [notifyTo, id] { Notify(notifyTo, id, CBN_EDITCHANGE); });
        }
        SetComboSorted(combo, (item.style & CTL_SORT) != 0);
        // Qt emits activated only for a choice by the user, also when the same entry is picked
        // again; setCurrentIndex from code raises no CBN_SELCHANGE.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), owner,
                         [notifyTo, id] { Notify(notifyTo, id, CBN_SELCHANGE); });
        return combo;
    }
    case DialogItemKind::Slider: {
        // Its owner reads the position when it needs it.
        auto* slider = new QSlider(Qt::Horizontal, owner);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
        slider->setPageStep(1);
        return slider;
    }
    case DialogItemKind::List: {
        auto* list = new QListWidget(owner);
        list->setSelectionMode((item.style & CTL_NOSELECT) ? QAbstractItemView::NoSelection
                                                           : QAbstractItemView::SingleSelection);
        SetListStyle(list, (item.style & CTL_SORT) != 0, (item.style & CTL_OWNERDRAW) != 0);
        if (item.style & CTL_CHECKLIST) {
            // The check boxes are set up before itemChanged is connected, so this step cannot
            // reach the owner as a user's change.
            SetListCheckBoxes(list);
            // Code sets checks with the signals blocked: this is the user.
            QObject::connect(list, &QListWidget::itemChanged, owner,
                             [notifyTo, id] { Notify(notifyTo, id, CLBN_CHKCHANGE); });
        }
        QObject::connect(list, &QListWidget::currentRowChanged, owner,
                         [notifyTo, id] { Notify(notifyTo, id, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, owner,
                         [notifyTo, id] { Notify(notifyTo, id, LBN_DBLCLK); });
        return list;
    }
    case DialogItemKind::Spin:
        return MakeSpin(owner);
    case DialogItemKind::Dialog:
        break;
    }
    return nullptr;
}

// Works in passes: the first makes and places the controls, the later ones link neighbours, which
// needs both to exist. `built` and `items` run in parallel, so built[i] was made from *items[i].
void BuildControls(const LayoutTable& table, UINT templateId, QWidget* owner)
{
    // Units come from the owner's font, the same one the builders size the window by, so positions
    // and window size agree.
    const DialogUnits du(owner->fontMetrics());
    QButtonGroup* group = nullptr;
    std::vector<QWidget*> built;
    std::vector<const DialogItem*> items;
    for (std::size_t i = 0; i < table.count; ++i) {
        const DialogItem& item = table.items[i];
        if (item.templateId != templateId || item.kind == DialogItemKind::Dialog)
            continue;
        QWidget* control = MakeControl(item, owner);
        if (!control)
            continue;
        control->setProperty(kControlIdProperty, item.id);
        control->setProperty(kControlKindProperty, static_cast<int>(item.kind));
        int height = du.Y(item.cy);
        if (item.kind == DialogItemKind::Combo)
            height = std::max(height, control->minimumSizeHint().height());
        control->setGeometry(du.X(item.x), du.Y(item.y), du.X(item.cx), height);
        if (item.tooltipId != 0)
            control->setToolTip(QString::fromStdString(LoadStringText(item.tooltipId)));
        if (item.style & CTL_DISABLED)
            control->setEnabled(false);
        // An explicit hide outlasts the showing of the parent, so the control stays hidden until
        // code shows it.
        if (item.style & CTL_HIDDEN)
            control->setVisible(false);

        // A group is a run of neighbouring radio items. Radio, Radio, Edit, Radio gives two
        // groups, of two buttons and of one; CTL_GROUP on the second button would split the first
        // run as well.
        if (item.kind == DialogItemKind::Radio) {
            if (!group || (item.style & CTL_GROUP)) {
                group = new QButtonGroup(owner);
                // Exclusion is left to the click handler in MakeRadio. An exclusive QButtonGroup
                // would refuse to uncheck its checked button, and code could no longer set each
                // button alone.
                group->setExclusive(false);
            }
            auto* radio = static_cast<QAbstractButton*>(control);
            // The size is taken before the button is added, so the ids run 0, 1, 2 in layout
            // order. GetRadioGroup counts on this.
            group->addButton(radio, static_cast<int>(group->buttons().size()));
            // Stored as QObject*, the type GetRadioGroup asks the variant for; another pointer
            // type here would make it return an empty group.
            radio->setProperty(kRadioGroupProperty, QVariant::fromValue(static_cast<QObject*>(group)));
        } else {
            // Any other kind of control ends the run, even without CTL_GROUP on the next radio
            // button.
            group = nullptr;
        }
        built.push_back(control);
        items.push_back(&item);
    }

    // A label becomes the buddy of the very next control if that is an edit, combo or list. Before
    // anything else, or at the end of the layout, its marks are removed.
    for (std::size_t i = 0; i < built.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(built[i]);
        if (!label || !label->text().contains(QLatin1Char('&')))
            continue;
        QWidget* next = i + 1 < built.size() ? built[i + 1] : nullptr;
        const DialogItemKind nextKind = next ? items[i + 1]->kind : DialogItemKind::Dialog;
        if (nextKind == DialogItemKind::Edit || nextKind == DialogItemKind::Combo || nextKind == DialogItemKind::List)
            label->setBuddy(next);
        else
            label->setText(WithoutMnemonics(label->text()));
    }
    // Starts at 1 because it looks at the item before. A spin that does not directly follow an
    // edit stays unbound, and its arrows change nothing.
    for (std::size_t i = 1; i < built.size(); ++i)
        if (items[i]->kind == DialogItemKind::Spin)
            if (auto* edit = qobject_cast<QLineEdit*>(built[i - 1]))
                BindSpin(built[i], edit);
    // Frames lie behind what they surround, whatever their place in the tab order.
    for (QWidget* control : built)
        if (qobject_cast<QGroupBox*>(control))
            control->lower();
}

} // namespace

// Registers on whichever module is current at the time of the call, so a library must have made
// its own current or name it in the other overload.
bool RegisterDialogTemplates(std::span<const DialogItem> items)
{
    return RegisterDialogTemplates(AfxGetModuleState(), items);
}

// Walks the table block by block, a block being a Dialog item and the controls of the same
// template right behind it. A null module registers nothing and gives false.
bool RegisterDialogTemplates(AFX_MODULE_STATE* module, std::span<const DialogItem> items)
{
    if (!module)
        return false;
    const std::size_t count = items.size();
    bool sound = true;
    for (std::size_t i = 0; i < count;) {
        const UINT templateId = items[i].templateId;
        // Reached by a control before any head or behind the block of another template. Only that
        // item is skipped. In the order head 10, control of 10, control of 12, control of 10, the
        // last two both end up here, because the block of 10 closed at the stranger.
        if (items[i].kind != DialogItemKind::Dialog) {
            module->AddResourceError("Control " + std::to_string(items[i].id) + " of dialog " +
                                     std::to_string(templateId) + " lies outside its layout in the resources of \"" +
                                     module->GetName() + "\".");
            sound = false;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count && items[end].kind != DialogItemKind::Dialog && items[end].templateId == templateId)
            ++end;
        // AddResource stands on the left of && so that it still runs after an earlier fault;
        // swapped, one bad item would keep all later layouts out. It is handed a pointer into the
        // caller's table, hence the need for a table that lives on.
        sound = module->AddResource(ResourceKind::Dialog, templateId, {&items[i], end - i}) && sound;
        i = end;
    }
    return sound;
}

bool DialogTemplateExists(UINT templateId)
{
    LayoutTable table{};
    const DialogItem* head = nullptr;
    return FindTemplate(templateId, table, head);
}

std::string GetDialogTemplateCaption(UINT templateId)
{
    LayoutTable table{};
    const DialogItem* head = nullptr;
    // An empty result may also mean a layout whose caption is empty; DialogTemplateExists tells
    // the two apart.
    return FindTemplate(templateId, table, head) ? std::string(head->text) : std::string();
}

bool GetDialogTemplateSize(UINT templateId, const QWidget* reference, int& width, int& height)
{
    LayoutTable table{};
    const DialogItem* head = nullptr;
    // A missing reference widget also gives false, as there is no font to measure by. On false
    // `width` and `height` are left untouched.
    if (!reference || !FindTemplate(templateId, table, head))
        return false;
    const DialogUnits du(reference->fontMetrics());
    width = du.X(head->cx);
    height = du.Y(head->cy);
    return true;
}

QDialog* CreateDialogWindow(QWidget* parent)
{
    return new DialogWindow(parent);
}

QDialog* BuildDialogFromTemplate(UINT templateId, QWidget* parent)
{
    LayoutTable table{};
    const DialogItem* head = nullptr;
    if (!FindTemplate(templateId, table, head))
        return nullptr;
    QDialog* dialog = CreateDialogWindow(parent);
    dialog->setWindowTitle(QString::fromUtf8(head->text));
    const DialogUnits du(dialog->fontMetrics());
    // The size is fixed because the controls have absolute positions and would not follow a
    // resize.
    dialog->setFixedSize(du.X(head->cx), du.Y(head->cy));
    BuildControls(table, templateId, dialog);
    return dialog;
}

QWidget* BuildPageFromTemplate(UINT templateId, QWidget* parent)
{
    LayoutTable table{};
    const DialogItem* head = nullptr;
    if (!FindTemplate(templateId, table, head))
        return nullptr;
    // A plain widget rather than a DialogWindow, so Escape is not turned into IDCANCEL here. The
    // page is the owner of its controls, so their notifications go to the CWnd of the page, not to
    // that of the dialog around it.
    auto* page = new QWidget(parent);
    page->setWindowTitle(QString::fromUtf8(head->text));
    const DialogUnits du(page->fontMetrics());
    page->resize(du.X(head->cx), du.Y(head->cy));
    BuildControls(table, templateId, page);
    return page;
}

namespace {

// The controls of one dialog by id: for each id the first child with it, as
// a scan of the children finds it. Tables write dozens of boxes for every
// ensemble, so a look-up must not scan the children and read a property of
// each. The index is built anew when children came or went or a control got
// an id since it was built.
class ControlIndex final : public QObject {
public:
    static ControlIndex& Of(const QWidget* dialog)
    {
        auto& all = Indexes();
        const auto it = all.find(dialog);
        // The new index is a child of the dialog, which deletes it, and its constructor enters it
        // in Indexes(); that is why the result of new is not kept here.
        return it != all.end() ? *it->second : *new ControlIndex(const_cast<QWidget*>(dialog));
    }
    // Does nothing for a dialog that has no index yet, since a new one starts out stale.
    static void MarkStale(const QWidget* dialog)
    {
        auto& all = Indexes();
        if (const auto it = all.find(dialog); it != all.end())
            it->second->m_stale = true;
    }

    // Runs when the dialog deletes its children. Were the entry kept, a later dialog at the same
    // address would find a dead index.
    ~ControlIndex() override { Indexes().erase(m_dialog); }

    // A fresh index answers at once, also with null for an id it does not hold. An entry whose
    // control was deleted or moved to another parent is not trusted: the index is rebuilt and
    // asked once more, which may turn up another child with the same id.
    QWidget* Find(int id)
    {
        if (!m_stale) {
            const auto it = m_controls.find(id);
            QWidget* control = it != m_controls.end() ? it->second.data() : nullptr;
            if (control && control->parentWidget() == m_dialog)
                return control;
            if (it == m_controls.end())
                return nullptr;
        }
        Rebuild();
        const auto it = m_controls.find(id);
        return it != m_controls.end() ? it->second.data() : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only marks the index, since a child being added has no id yet; the rebuild waits for the
        // next Find, when BuildControls has set the property.
        if (watched == m_dialog && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
            m_stale = true;
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }

private:
    explicit ControlIndex(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        Indexes().emplace(dialog, this);
    }

    // GUI thread only, as the dialogs.
    static std::unordered_map<const QWidget*, ControlIndex*>& Indexes()
    {
        static std::unordered_map<const QWidget*, ControlIndex*> all;
        return all;
    }

    void Rebuild()
    {
        m_controls.clear();
        // Direct children only, so the controls of a page inside the dialog stay out and may reuse
        // its ids.
        for (QWidget* child : m_dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QVariant v = child->property(kControlIdProperty);
            if (v.isValid())
                m_controls.emplace(v.toInt(), child);
        }
        m_stale = false;
    }

    const QWidget* m_dialog;
    // QPointer entries turn null when a control is deleted, which Find checks before it hands one
    // out.
    std::unordered_map<int, QPointer<QWidget>> m_controls;
    bool m_stale = true;
};

} // namespace

QWidget* FindDialogControl(const QWidget* dialog, int id)
{
    return dialog ? ControlIndex::Of(dialog).Find(id) : nullptr;
}

int GetDialogControlId(const QWidget* control)
{
    const QVariant v = control ? control->property(kControlIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : IDC_STATIC;
}

// Setting a property raises no child event on the parent, so the index must be told; otherwise a
// fresh index would go on answering null for the new id.
void SetDialogControlId(QWidget* control, int id)
{
    if (!control)
        return;
    control->setProperty(kControlIdProperty, id);
    ControlIndex::MarkStale(control->parentWidget());
}

// A widget tagged only through SetDialogControlId has an id but no kind, and so reports Dialog.
DialogItemKind GetDialogControlKind(const QWidget* control)
{
    const QVariant v = control ? control->property(kControlKindProperty) : QVariant();
    return v.isValid() ? static_cast<DialogItemKind>(v.toInt()) : DialogItemKind::Dialog;
}

void SetSpinRange(QWidget* spin, int minimum, int maximum)
{
    if (!spin)
        return;
    // Bounds given in reverse are swapped: 10 and 1 are stored as 1 and 10. BindSpin needs this
    // order, because std::clamp is undefined when low exceeds high. The number now in the edit is
    // not adjusted.
    spin->setProperty(kSpinMinimumProperty, std::min(minimum, maximum));
    spin->setProperty(kSpinMaximumProperty, std::max(minimum, maximum));
}

std::pair<int, int> GetSpinRange(const QWidget* spin)
{
    if (!spin)
        return {0, 0};
    return {spin->property(kSpinMinimumProperty).toInt(), spin->property(kSpinMaximumProperty).toInt()};
}

// Finds the buttons by their ids 0, 1, 2 from BuildControls, so the order is that of the layout.
// MakeRadio uses this to clear the neighbours of a clicked button.
std::vector<QAbstractButton*> GetRadioGroup(const QWidget* button)
{
    std::vector<QAbstractButton*> buttons;
    const QVariant v = button ? button->property(kRadioGroupProperty) : QVariant();
    auto* group = v.isValid() ? qobject_cast<QButtonGroup*>(v.value<QObject*>()) : nullptr;
    if (!group)
        return buttons;
    for (int i = 0; i < static_cast<int>(group->buttons().size()); ++i)
        if (QAbstractButton* b = group->button(i))
            buttons.push_back(b);
    return buttons;
}
