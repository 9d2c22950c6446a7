/*
 * Puts the heading-alignment measurement on screen and passes the user's clicks to the controller
 * base. The controller keeps the state to display in one record, and OnControlsChanged copies that
 * whole record to the window. While a measurement loop runs, PumpWaitingMessages keeps the window
 * alive and reports whether to go on. OK and Cancel both end the measurement before they end the
 * dialog.
 */
#include "input/tools/DlgAutoRotation.h"

#include "input/ToolIds.h"
#include "input/tools/MessagePump.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogTemplate.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace {

// The frame, labels and edits of the result, and Save.
constexpr int kResultControls[] = {IDC_AR_RESULT_FRAME, IDC_AR_EA_LABEL, IDC_AR_EA,
                                   IDC_AR_STD_DEV_LABEL, IDC_AR_STD_DEV, IDC_AR_SAVE};

// The measured angle's font: 24 points, bold, of the Swiss family.
constexpr int kEaFontPoints = 24;

} // namespace

CDlgAutoRotation::CDlgAutoRotation(CWnd* parent, SerialBackendFactory factory)
    : CDialog(IDD_AUTO_ROTATION, parent), CAutoRotationController(std::move(factory))
{
    MapNotify(IDC_AR_START, BN_CLICKED, [this] { OnStartStop(); });
    MapNotify(IDC_AR_SAVE, BN_CLICKED, [this] { Save(); });
}

CDlgAutoRotation::~CDlgAutoRotation()
{
    // The port and the window go while this object is still whole; in a base destructor the
    // overrides of this class would no longer be reached.
    ClosePort();
    DestroyWindow();
}

BOOL CDlgAutoRotation::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.Attach(GetDlgItem(IDC_AR_PROGRESS));
    if (auto* bitmap = qobject_cast<QLabel*>(GetDlgItem(IDC_AR_STATUS_BITMAP)))
        bitmap->setAlignment(Qt::AlignCenter);
    if (QWidget* ea = GetDlgItem(IDC_AR_EA)) {
        QFont font("Arial", kEaFontPoints, QFont::Bold);
        // Lets Qt pick another sans-serif font where Arial is not installed.
        font.setStyleHint(QFont::SansSerif);
        ea->setFont(font);
    }
    // Comes last, once the progress bar is attached and the font is set.
    InitMeasurement();
    return TRUE;
}

void CDlgAutoRotation::OnControlsChanged()
{
    // The state can only be shown while the window exists.
    if (!GetWidget())
        return;
    const AutoRotationControls& c = GetControls();
    m_progress.SetRange(0, c.progressUpper);
    m_progress.SetPos(c.progressPos);
    if (auto* bitmap = qobject_cast<QLabel*>(GetDlgItem(IDC_AR_STATUS_BITMAP)))
        bitmap->setPixmap(LoadBitmapResource(c.bitmap));
    SetDlgItemText(IDC_AR_STATUS, c.status);
    SetDlgItemText(IDC_AR_Y_VELOCITY, c.yVelocity);
    SetDlgItemText(IDC_AR_X_VELOCITY, c.xVelocity);
    SetDlgItemText(IDC_AR_MEASUREMENTS, c.measurements);
    SetDlgItemText(IDC_AR_EA, c.ea);
    SetDlgItemText(IDC_AR_STD_DEV, c.stdDev);
    // The result controls appear and disappear together, Save included.
    for (const int id : kResultControls)
        ShowDlgItem(id, c.resultsShown);
    SetDlgItemText(IDC_AR_START, c.startText);
    SetDlgItemText(IDOK, c.closeText);
}

bool CDlgAutoRotation::PumpWaitingMessages()
{
    // A dialog that was ended (OK or Cancel within the first pump of a
    // Start) or destroyed under the loop (its owner went) ends it as well.
    if (!::PumpWaitingMessages())
        return false;
    // Fetched after the pump, since a handled message may have destroyed the window. An ended
    // dialog may still have its window, so visibility is tested too.
    const QWidget* window = GetWidget();
    return window && window->isVisible();
}

void CDlgAutoRotation::OnOK()
{
    EndMeasurement();
    EndDialog(IDOK);
}

void CDlgAutoRotation::OnCancel()
{
    EndMeasurement();
    EndDialog(IDCANCEL);
}

void CDlgAutoRotation::OnDestroy()
{
    m_progress.Detach();
    CDialog::OnDestroy();
}
