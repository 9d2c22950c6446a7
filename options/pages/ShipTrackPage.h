#pragma once
// The "Ship Track" page of the "Display Options" sheet: for each of the two
// ship tracks the source of the ship's position, how it is shown, and the
// current sticks drawn along it (three colours per band, at chosen bins);
// and the distance unit. The page shows the bands of the calling frame's
// data only. Leaving it tells the document's ship-track views, after asking
// when that erases their plots.

#include "options/OptionPages.h"
#include "options/pages/KvPropPg.h"

#include <span>

class IOptionOwner;

class CShipTrackPage : public CKvPropPg {
public:
    // `document` (may be null) owns the views the page updates;
    // `dataKindCode` is that of the calling frame.
    CShipTrackPage(CShipTrackPP& track, IOptionOwner* document, int dataKindCode);

    // One current stick: its check box, its bin edit with the spin beside
    // it, and the options they show.
    struct Stick {
        int checkId;
        int editId;
        int spinId;
        BOOL ShipTrackSettings::*enable;
        int ShipTrackSettings::*bin;
        bool narrowBand;
    };
    // Track 1 then track 2 broad band, then the same narrow band; red,
    // green, blue in each.
    static std::span<const Stick> Sticks();

    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The controls of one track.
    struct Track {
        int navId;   // the first of the four source buttons
        int layerId; // the last
        int latLonId;
        int distanceId;
        int bbId;
        int nbId;
        int layerStartId;
        int layerEndId;
    };
    static const Track kTracks[2];

    // The bands of the calling frame's data.
    enum class Bands { Broad, Narrow, Both, Unknown };
    Bands DataBands() const;
    void ShowBands(Bands bands);
    void ApplyTrackRules(const Track& track);
    void EnableStickBin(const Stick& stick);
    // Every value back as the display last took them over.
    void TakeBackApplied();

    CShipTrackPP& m_track;
    IOptionOwner* m_pDocument;
    int m_nDataKindCode;
};
