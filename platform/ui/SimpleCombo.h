#pragma once
// The simple combo box of a dialog: an edit over a list that is always
// shown. Choosing an entry in the list (click, or the arrow keys in the edit)
// puts its text into the edit and is the user's selection (activated);
// typing selects the first entry that starts with the typed text, or none,
// and leaves the text as typed. Code that selects an entry is not heard as
// the user's choice.

#include <QComboBox>

class QListView;

class SimpleComboBox final : public QComboBox {
public:
    explicit SimpleComboBox(QWidget* parent);

    QListView* List() const { return m_list; }

    void showPopup() override {}
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
    // The base lays its edit over the whole control whenever an entry is
    // selected: the edit is put back above the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the edit belongs: the top of the control, one line high.
    QRect EditRect() const;
    void PlaceParts();
    void ShowInList(int index);
    void SelectTyped(const QString& text);

    QListView* m_list;
};
