#pragma once
// Dialog units of a font: a quarter of its mean character width across and
// an eighth of its height down. The mean width is that of the 52 letters,
// halved and rounded as the original platform takes it, and a position is
// scaled with rounding to the nearest pixel, so that layouts measured in
// dialog units come out the size their designer saw.

#include <QFontMetrics>
#include <QString>

class DialogUnits {
public:
    explicit DialogUnits(const QFontMetrics& fm)
        : m_baseX((fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2),
          m_baseY(fm.height())
    {
    }

    int X(int du) const { return MulDiv(du, m_baseX, 4); }
    int Y(int du) const { return MulDiv(du, m_baseY, 8); }
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    // a * b / c rounded half away from zero.
    static int MulDiv(int a, int b, int c)
    {
        const long long p = static_cast<long long>(a) * b;
        const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
        return static_cast<int>(q);
    }

private:
    int m_baseX;
    int m_baseY;
};
