#include "platform/ui/SimpleCombo.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

SimpleComboBox::SimpleComboBox(QWidget* parent) : QComboBox(parent), m_list(new QListView(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setFrame(true);
    m_list->setModel(model());
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    // The edit keeps the focus; the list is worked with the mouse or the
    // arrow keys of the edit.
    m_list->setFocusPolicy(Qt::NoFocus);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { ShowInList(index); });
    connect(m_list, &QListView::pressed, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        setCurrentIndex(index.row());
        lineEdit()->selectAll();
        emit activated(index.row());
    });
    // Connected before any notification of the dialog, so that the
    // selection has followed the text when the owner hears of the edit.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { SelectTyped(text); });
    lineEdit()->installEventFilter(this);
}

bool SimpleComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        lineEdit()->geometry() != EditRect())
        PlaceParts();
    return QComboBox::eventFilter(watched, event);
}

QSize SimpleComboBox::minimumSizeHint() const
{
    const int edit = lineEdit()->sizeHint().height();
    return {lineEdit()->minimumSizeHint().width(), edit + edit};
}

QSize SimpleComboBox::sizeHint() const
{
    return minimumSizeHint();
}

void SimpleComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    PlaceParts();
}

void SimpleComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    PlaceParts();
}

void SimpleComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        PlaceParts();
}

QRect SimpleComboBox::EditRect() const
{
    return QRect(0, 0, width(), std::min(lineEdit()->sizeHint().height(), height()));
}

void SimpleComboBox::PlaceParts()
{
    const QRect edit = EditRect();
    lineEdit()->setGeometry(edit);
    // The list's frame overlaps the edit's by a pixel, as one control.
    const int top = edit.height() > 0 ? edit.height() - 1 : 0;
    m_list->setGeometry(0, top, width(), std::max(0, height() - top));
}

void SimpleComboBox::ShowInList(int index)
{
    QItemSelectionModel* selection = m_list->selectionModel();
    if (index < 0) {
        selection->clear();
        return;
    }
    const QModelIndex item = model()->index(index, modelColumn());
    selection->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(item);
}

void SimpleComboBox::SelectTyped(const QString& text)
{
    int match = -1;
    if (!text.isEmpty())
        for (int i = 0; i < count() && match < 0; ++i)
            if (itemText(i).startsWith(text, Qt::CaseInsensitive))
                match = i;
    QLineEdit* edit = lineEdit();
    const int cursor = edit->cursorPosition();
    setCurrentIndex(match);
    // Selecting puts the entry's text into the edit: the user's text stays.
    if (edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
}
