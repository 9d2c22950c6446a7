#pragma once
// A communication log popup ("ADCP Communication", "NMEA Communication"):
// the newest traffic of a link as plain text lines. Worker threads append
// text and ask for the window to be shown or hidden; the window itself is
// only touched on the GUI thread, when its posted message arrives.

#include "app/LogLines.h"
#include "platform/ui/Wnd.h"

#include <string>
#include <string_view>

class CLogWnd : public CWnd {
public:
    CLogWnd(const std::string& title, int x, int y);
    ~CLogWnd() override;

    // Creates the window hidden at (x, y), owned by the main window, 4 by 3
    // inches of the screen. FALSE when it cannot be created.
    BOOL Create();

    // Any thread.
    void AddText(const char* text, int length);
    void AddText(std::string_view text);
    // Any thread. The flag changes at once, so that text added next is kept;
    // from a worker the window follows on the GUI thread.
    void Show(BOOL show);
    BOOL IsShown() const;
    void Clear();

    // GUI thread: the first line drawn and the lines kept.
    int GetTopLine() const { return m_nTopLine; }
    int GetLinesPerPage() const;
    std::vector<std::string> GetLines() const { return m_lines.Lines(); }

private:
    class View;
    friend class View;

    LRESULT OnLogTextAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnApplyShown(WPARAM wParam, LPARAM lParam);
    // Makes the window transient for the main window, once that has a
    // window of the system: it stays above it and is minimised with it.
    void AttachToOwner();
    void OnClose() override;
    // The text area's new height, whenever the window is resized.
    void OnViewResized(int clientHeight);
    void OnVScroll(int position);
    void UpdateScrollRange();
    int ScrollMax() const;
    View* GetView() const;

    std::string m_strTitle;
    int m_x;
    int m_y;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLineHeight = 1;
    int m_nClientHeight = 0;
    int m_nTopLine = 0;
    CLogLines m_lines;
};
