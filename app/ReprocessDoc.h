#pragma once
// The reprocess document: the collect document with its reprocess flag set,
// working on a deployment that the user chooses when it is created.

#include "app/SerialDoc.h"

class CReprocessDoc : public CSerialDoc {
public:
    // Clears the playback flag and sets the reprocess flag.
    void SetReprocessMode() override;
};
