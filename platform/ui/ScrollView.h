#pragma once
// Scroll views: a view larger than its window, shown through scroll bars
// inside the window's edges. The total, page and line sizes are in pixels
// (the one mapping mode, MM_TEXT); the scroll position is the logical point
// at the window's top-left corner. A bar shows only while the total is
// larger than the room left for it; the client area (GetClientArea) is the
// window less the bars shown, and the window gets WM_SIZE with that area
// whenever the bars change it. WM_HSCROLL and WM_VSCROLL (the SB_ code in
// the low word of wParam, a thumb position in the high word) move the
// position by a line, a page or to an end, and the wheel by three lines a
// notch; each move repaints the window.

#include "platform/ui/View.h"

class CDC;
class QScrollBar;

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr int MM_TEXT = 1;

class CScrollView : public CView {
public:
    CScrollView();
    ~CScrollView() override;

    // A page of 0 is a tenth of the total, a line of 0 a tenth of the page.
    // Keeps the position inside the new total.
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{}, SIZE line = SIZE{});
    SIZE GetTotalSize() const { return m_totalDev; }
    SIZE GetPageSize() const { return m_pageDev; }
    SIZE GetLineSize() const { return m_lineDev; }
    POINT GetScrollPosition() const { return m_position; }
    // Clamped to the room the total leaves.
    void ScrollToPosition(POINT position);
    // The client rectangle less the scroll bars shown.
    void GetClientArea(RECT* rect) const;

    // On the screen, moves the context's origin by minus the scroll
    // position; a printed page is left alone.
    virtual void OnPrepareDC(CDC* dc);
    virtual void OnDraw(CDC* dc) = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    // Prepares the paint's context and draws into it.
    void OnPaint() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    virtual void OnHScroll(UINT code, UINT position);
    virtual void OnVScroll(UINT code, UINT position);

private:
    // Shows the bars the total needs, places them and sets their ranges.
    void UpdateBars();
    // The position one scroll step moves to along one axis.
    static int ScrolledTo(int current, UINT code, UINT thumb, int line, int page, int limit);
    SIZE Room() const;

    QScrollBar* m_pHBar = nullptr;
    QScrollBar* m_pVBar = nullptr;
    SIZE m_totalDev;
    SIZE m_pageDev;
    SIZE m_lineDev;
    POINT m_position;
    bool m_bInsideUpdate = false;
};
