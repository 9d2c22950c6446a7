#pragma once
// A chart of the library that hands every call of the charts' common part
// (window, settings, printing, title and axis texts) on to a real chart of
// the same kind; a test derives from it and overrides what it writes down
// of the kind's own calls.

#include "plotra/Interfaces.h"

namespace viewtest {

template <class Chart>
class PassThroughChart : public Chart {
public:
    explicit PassThroughChart(Chart* real) : m_real(real) {}

    HWND GetHwnd() override { return m_real->GetHwnd(); }
    void ShowProperties() override { m_real->ShowProperties(); }
    bool LoadSettings(IStream* s) override { return m_real->LoadSettings(s); }
    bool SaveSettings(IStream* s, DWORD f) override { return m_real->SaveSettings(s, f); }
    bool IsValid() override { return m_real->IsValid(); }
    void CopyToClipboard() override { m_real->CopyToClipboard(); }
    int GetPageCount(CDC* dc, const RECT* m) override { return m_real->GetPageCount(dc, m); }
    int GetPageCountHdc(HDC dc, const RECT* m) override { return m_real->GetPageCountHdc(dc, m); }
    void PrintPage(CDC* dc, int p, const RECT* m) override { m_real->PrintPage(dc, p, m); }
    void PrintPageHdc(HDC dc, int p, const RECT* m) override { m_real->PrintPageHdc(dc, p, m); }
    Plotra::IPlotArea* GetPlotArea() override { return m_real->GetPlotArea(); }
    Plotra::ITextComponent* GetTitle() override { return m_real->GetTitle(); }
    Plotra::ITextComponent* GetAxisLabel(int o, int d) override { return m_real->GetAxisLabel(o, d); }
    Plotra::IAxisValuesText* GetAxisValuesText(int o, int d) override { return m_real->GetAxisValuesText(o, d); }
    void SetBadValue(double v) override { m_real->SetBadValue(v); }

    Chart* Real() const { return m_real; }

protected:
    Chart* m_real;
};

} // namespace viewtest
