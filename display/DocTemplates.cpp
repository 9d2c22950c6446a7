#include "display/DocTemplates.h"

#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"

void RegisterDocTemplates(COstrelApp& app)
{
    // The class library's plain child frame and view until the display
    // frames, which build their own views, take their place.
    app.m_pPlaybackTemplate =
        app.AddDocTemplate(CMultiDocTemplate::Make<CPlaybackDoc, CMDIChildWnd, CView>(IDR_DOCUMENT));
    app.m_pReprocessTemplate =
        app.AddDocTemplate(CMultiDocTemplate::Make<CReprocessDoc, CMDIChildWnd, CView>(IDR_DOCUMENT));
    app.m_pCollectTemplate = app.AddDocTemplate(CMultiDocTemplate::Make<CSerialDoc, CMDIChildWnd, CView>(IDR_DOCUMENT));
}
