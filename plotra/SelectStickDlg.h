#pragma once
// "Specify the stick to display": the stick names of one data set of an XY
// stick chart, the one shown selected; Apply and OK make the chosen one the
// line shown.

#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "plotra/Interfaces.h"

namespace Plotra {

class CSelectStickDlg : public CDialog {
public:
    // The legend outlives the dialog.
    CSelectStickDlg(CWnd* parent, ILineLegend* lineLegend, int dataSet);

    BOOL OnInitDialog() override;
    // Sets the selected line; without a selection it says so ("You must
    // select an item"), gives the list the focus and returns false.
    bool Apply();

protected:
    void OnOK() override;

    CListBox m_list;
    ILineLegend* m_pLineLegend;
    int m_nDataSet;
};

} // namespace Plotra
