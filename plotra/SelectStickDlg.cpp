/*
 * Fills a list box with the stick line names of one data set and hands the chosen one back to the
 * line legend as its selected line. Each item carries the index of its name as item data, and that
 * index, not the list position, is what Apply passes on. A double-click takes the same path as OK.
 */
#include "plotra/SelectStickDlg.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "plotra/DataParts.h"
#include "plotra/Resource.h"

namespace Plotra {

CSelectStickDlg::CSelectStickDlg(CWnd* parent, ILineLegend* lineLegend, int dataSet)
    : CDialog(IDD_SELECT_STICK, parent), m_pLineLegend(lineLegend), m_nDataSet(dataSet)
{
    MapNotify(IDC_STICK_APPLY, BN_CLICKED, [this] { Apply(); });
    MapNotify(IDC_STICK_LIST, LBN_DBLCLK, [this] { OnOK(); });
}

BOOL CSelectStickDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.Attach(GetDlgItem(IDC_STICK_LIST));
    const std::vector<std::string>* names = m_pLineLegend ? m_pLineLegend->GetNames(LINE_KIND_STICK, m_nDataSet) : nullptr;
    if (names) {
        const int selected = m_pLineLegend->GetSelectedLine(m_nDataSet);
        for (size_t i = 0; i < names->size(); ++i) {
            // A list box that sorts can put the name at a position other than i, so the returned
            // position is used from here on.
            const int index = m_list.AddString((*names)[i]);
            m_list.SetItemData(index, static_cast<DWORD_PTR>(i));
            if (static_cast<int>(i) == selected)
                m_list.SetCurSel(index);
        }
    }
    return TRUE;
}

bool CSelectStickDlg::Apply()
{
    const int index = m_list.GetCurSel();
    if (index == LB_ERR) {
        AfxMessageBox(LoadStringText(IDS_SELECT_AN_ITEM));
        m_list.SetFocus();
        return false;
    }
    if (m_pLineLegend)
        m_pLineLegend->SetSelectedLine(static_cast<int>(m_list.GetItemData(index)), m_nDataSet);
    return true;
}

void CSelectStickDlg::OnOK()
{
    if (Apply())
        EndDialog(IDOK);
}

} // namespace Plotra
