// The painting of the reprocess view, apart from the frames' headers: their
// bar buttons' CBitmap (platform/ui/BitmapButton.h) and the device
// context's (platform/ui/DC.h) are two classes of one name.

#include "display/views/ReprocessView.h"

#include "platform/ui/DC.h"

void CReprocessView::OnDraw(CDC* dc)
{
    dc->TextOut(0, 0, GetProcessingDeploymentText());
}

void CReprocessView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}
