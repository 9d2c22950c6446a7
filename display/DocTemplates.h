#pragma once
// The program's document templates, registered by its start: each pairs a
// document kind with the display frame and view that show it.

class COstrelApp;

// Adds the seven templates to the application: three of playback, one of
// reprocessing, three of collecting. The last of each kind is kept for the
// application's own use.
void RegisterDocTemplates(COstrelApp& app);
