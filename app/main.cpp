/*
 * Builds the application object first, because AfxWinMain runs the program through it.
 */
#include "app/OstrelApp.h"

int main(int argc, char** argv)
{
    COstrelApp app;
    return AfxWinMain(argc, argv);
}
