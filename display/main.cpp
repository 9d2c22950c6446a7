#include "app/OstrelApp.h"
#include "display/DocTemplates.h"
#include "platform/CrashReport.h"

// Before the application object and everything it starts.
static const bool g_bCrashHandlerInstalled = InstallCrashHandler();

int main(int argc, char** argv)
{
    COstrelApp app;
    app.SetDocTemplateRegistration(RegisterDocTemplates);
    return AfxWinMain(argc, argv);
}
