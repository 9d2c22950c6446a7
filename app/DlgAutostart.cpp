#include "app/DlgAutostart.h"

#include "app/Resource.h"
#include "platform/ui/DialogTemplate.h"

#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Posted when the dialog opens, so that the notice's box comes once it
// shows, and when the box opens, so that it is placed once shown.
constexpr UINT WM_AUTOSTART_SHOW_NOTICE = WM_USER + 0x200;
constexpr UINT WM_AUTOSTART_PLACE_NOTICE = WM_USER + 0x201;
// Between the notice's box and the countdown, in pixels.
constexpr int kNoticeGap = 8;

} // namespace

CDlgAutostart::CDlgAutostart(CWnd* parent) : CDialog(IDD_AUTOSTART, parent)
{
    MapMessage(WM_AUTOSTART_SHOW_NOTICE, [this](WPARAM, LPARAM) {
        ShowNotice();
        return LRESULT{0};
    });
    MapMessage(WM_AUTOSTART_PLACE_NOTICE, [this](WPARAM, LPARAM) {
        PlaceNotice();
        return LRESULT{0};
    });
    MapNotify(IDC_AUTOSTART_YES, BN_CLICKED, [this] { OnYes(); });
    MapNotify(IDC_AUTOSTART_NO, BN_CLICKED, [this] { OnNo(); });
    MapNotify(IDC_AUTOSTART_STOP_TIMER, BN_CLICKED, [this] { OnStopTimer(); });
}

CDlgAutostart::~CDlgAutostart()
{
    DestroyWindow();
}

BOOL CDlgAutostart::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    StartCountdown(COUNTDOWN_PERIOD_MS);
    if (!m_strNotice.empty())
        PostMessage(WM_AUTOSTART_SHOW_NOTICE);
    return TRUE;
}

void CDlgAutostart::ShowNotice()
{
    // Modal, owned by the countdown, whose timer keeps ticking meanwhile.
    PostMessage(WM_AUTOSTART_PLACE_NOTICE);
    MessageBox(m_strNotice, {}, MB_OK | MB_ICONERROR);
}

void CDlgAutostart::PlaceNotice()
{
    // Centred on the countdown, the box would hide the seconds left: it goes
    // above it, as far as the screen lets it.
    QWidget* dialog = GetWidget();
    if (!dialog)
        return;
    const QRect countdown = dialog->frameGeometry();
    for (QMessageBox* box : dialog->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (!box->isVisible())
            continue;
        const QRect frame = box->frameGeometry();
        int top = countdown.top() - kNoticeGap - frame.height();
        if (const QScreen* screen = dialog->screen())
            top = std::max(top, screen->availableGeometry().top());
        box->move(countdown.center().x() - frame.width() / 2, top);
    }
}

void CDlgAutostart::StartCountdown(UINT periodMs)
{
    SetTimer(COUNTDOWN_TIMER, periodMs);
}

void CDlgAutostart::StopCountdown()
{
    KillTimer(COUNTDOWN_TIMER);
}

void CDlgAutostart::OnTimer(UINT_PTR id)
{
    if (id != COUNTDOWN_TIMER) {
        CDialog::OnTimer(id);
        return;
    }
    if (m_nSecondsLeft <= 1) {
        StopCountdown();
        EndDialog(m_nResult);
        return;
    }
    --m_nSecondsLeft;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_nSecondsLeft);
    SetDlgItemText(IDC_AUTOSTART_SECONDS, text);
    StartCountdown(COUNTDOWN_PERIOD_MS);
}

void CDlgAutostart::OnYes()
{
    StopCountdown();
    m_nResult = AUTOSTART_COLLECT;
    EndDialog(m_nResult);
}

void CDlgAutostart::OnNo()
{
    StopCountdown();
    m_nResult = AUTOSTART_RUN_NORMALLY;
    EndDialog(m_nResult);
}

void CDlgAutostart::OnCancel()
{
    StopCountdown();
    m_nResult = AUTOSTART_CANCEL;
    EndDialog(m_nResult);
}

void CDlgAutostart::OnStopTimer()
{
    StopCountdown();
    EnableDlgItem(IDC_AUTOSTART_STOP_TIMER, FALSE);
}
