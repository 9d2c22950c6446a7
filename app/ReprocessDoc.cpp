/*
 * Switches playback off and reprocessing on before the options update.
 */
#include "app/ReprocessDoc.h"

void CReprocessDoc::SetReprocessMode()
{
    m_bPlayback = FALSE;
    m_bPlaybackFileOpen = 0;
    m_bReprocess = TRUE;
    m_pOptions->UpdateReprocessMode();
}
