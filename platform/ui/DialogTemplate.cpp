#include "platform/ui/DialogTemplate.h"

#include "platform/ui/WndWidget.h"

#include <QDialog>
#include <QFontMetrics>
#include <QProgressBar>
#include <QVariant>

namespace {

enum class DialogItemKind { Dialog, Progress };

struct DialogItem {
    UINT templateId;
    DialogItemKind kind;
    int id;
    const char* text;
    int x, y, cx, cy;
};

#define DIALOG(tmpl, caption, cx, cy) {tmpl, DialogItemKind::Dialog, 0, caption, 0, 0, cx, cy},
#define DIALOG_PROGRESS(tmpl, id, x, y, cx, cy) {tmpl, DialogItemKind::Progress, id, "", x, y, cx, cy},
const DialogItem kDialogItems[] = {
#include "res/dialogs/app.inc"
};
#undef DIALOG
#undef DIALOG_PROGRESS

const char* const kControlIdProperty = "ostrelControlId";

// Dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
struct DialogUnits {
    explicit DialogUnits(const QFontMetrics& fm)
        : baseX((fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2),
          baseY(fm.height())
    {
    }
    int X(int du) const { return du * baseX / 4; }
    int Y(int du) const { return du * baseY / 8; }
    int baseX;
    int baseY;
};

} // namespace

QDialog* BuildDialogFromTemplate(UINT templateId, QWidget* parent)
{
    const DialogItem* head = nullptr;
    for (const DialogItem& item : kDialogItems) {
        if (item.templateId == templateId && item.kind == DialogItemKind::Dialog) {
            head = &item;
            break;
        }
    }
    if (!head)
        return nullptr;

    auto* dialog = new CWndWidget<QDialog>(parent);
    dialog->setWindowTitle(QString::fromUtf8(head->text));
    const DialogUnits du(dialog->fontMetrics());
    dialog->setFixedSize(du.X(head->cx), du.Y(head->cy));

    for (const DialogItem& item : kDialogItems) {
        if (item.templateId != templateId || item.kind == DialogItemKind::Dialog)
            continue;
        QWidget* control = nullptr;
        switch (item.kind) {
        case DialogItemKind::Progress: {
            auto* bar = new QProgressBar(dialog);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            control = bar;
            break;
        }
        case DialogItemKind::Dialog:
            break;
        }
        if (!control)
            continue;
        control->setProperty(kControlIdProperty, item.id);
        control->setGeometry(du.X(item.x), du.Y(item.y), du.X(item.cx), du.Y(item.cy));
    }
    return dialog;
}

QWidget* FindDialogControl(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const QVariant v = child->property(kControlIdProperty);
        if (v.isValid() && v.toInt() == id)
            return child;
    }
    return nullptr;
}
