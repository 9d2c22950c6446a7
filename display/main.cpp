#include "app/OstrelApp.h"
#include "display/DocTemplates.h"

int main(int argc, char** argv)
{
    COstrelApp app;
    app.SetDocTemplateRegistration(RegisterDocTemplates);
    return AfxWinMain(argc, argv);
}
