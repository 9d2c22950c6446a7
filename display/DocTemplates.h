#pragma once
// The program's document templates, registered by its start: each pairs a
// document kind with the display frame and view that show it.

class COstrelApp;

// Adds the templates to the application and keeps the last of each kind:
// playback, reprocessing, then collecting.
void RegisterDocTemplates(COstrelApp& app);
