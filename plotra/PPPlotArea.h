#pragma once
// "Plot Area": the limits of each data set's axes (in the units their tick
// values show), the sections of the axes, the grid lines and the aspect
// method. The limits are edited per data set in caches; the rest is the
// plot area's own.

#include "platform/ui/PropertyPage.h"
#include "plotra/PPControls.h"

#include <memory>
#include <vector>

namespace Plotra {

class CPlotArea;
class IAxis;

// One data set's limits, oriented: left and right as the X axis runs, top
// and bottom as the Y axis runs, in axis units.
class CPPPlotAreaCache {
public:
    CPPPlotAreaCache(CPlotArea* plotArea, int dataSet);
    virtual ~CPPPlotAreaCache() = default;

    // The limits from the axes; not changed.
    void Load();
    // When changed: the edited axes get their limits, in the order that
    // sets their direction, and the windows told of a range change hear
    // of it once each.
    virtual void Apply();

    CPlotArea* m_pPlotArea;
    int m_nDataSet;
    bool m_bChanged = false;
    bool m_bXChanged = false;
    bool m_bYChanged = false;
    double m_dTop = 0.0;
    double m_dBottom = 0.0;
    double m_dLeft = 0.0;
    double m_dRight = 0.0;
};

class CPPPlotArea : public CPropertyPage {
public:
    explicit CPPPlotArea(CPlotArea* plotArea);
    ~CPPPlotArea() override;

    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    CPPPlotAreaCache* GetCurrent() const { return m_pCurrent; }

protected:
    BOOL OnInitDialog() override;

    virtual void LoadControls();
    virtual void SaveControls();
    virtual void ApplyCaches();

private:
    // The field ids, in the order they are checked.
    enum Field { YTop, YBottom, XLeft, XRight, XSections, YSections, FieldCount };

    bool CheckPage();
    void OnFieldChanged(Field field);
    void OnItemChanged();
    void EnableGridStyle();
    // The multiplier and decimals the limit fields of `orientation` show.
    double Scale(int orientation) const;
    int Precision(int orientation) const;
    void ShowLimit(CNumEdit& field, double value, int orientation);
    // `typed`: the user typed the count; the axes' windows hear of it.
    void SetSections(int orientation, int sections, bool typed);

    CComboBox m_listAspect;
    CComboBox m_listGridStyle;
    CButton m_checkGrid;
    CComboBox m_listItem;
    CNumEdit m_fields[FieldCount];
    std::vector<std::unique_ptr<CPPPlotAreaCache>> m_caches;
    CPPPlotAreaCache* m_pCurrent = nullptr;
    CPlotArea* m_pPlotArea;
    bool m_bLoading = false;
    bool m_bEdited[FieldCount] = {};
};

} // namespace Plotra
