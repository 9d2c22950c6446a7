/*
 * Lists the system's font families through a callback and tells whether a face name ends up in a
 * scalable font. Both work from Qt's font database; the second also asks Qt which family it would
 * really use for a name that is not listed.
 */
#include "platform/ui/FontFamilies.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QStringList>
#include <QString>

#include <cstring>

namespace {

bool WritesLatin(const QString& family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Any);
}

// QFontInfo reports the font actually matched, not the one requested, which is what reveals a
// substitution.
QString ResolvedFamily(const QString& face)
{
    QFont font(face);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    return QFontInfo(font).family();
}

} // namespace

int EnumFontFamiliesEx(CDC*, const LOGFONT* filter, const FontFamilyProc& proc)
{
    const BYTE charset = filter ? filter->lfCharSet : DEFAULT_CHARSET;
    // The length is bounded by the field size, so a name that fills the field without a terminator
    // is not read past its end.
    const QString only =
        filter ? QString::fromUtf8(filter->lfFaceName, static_cast<int>(strnlen(filter->lfFaceName, LF_FACESIZE)))
               : QString();
    // Stays 1 when no family passes the filters.
    int result = 1;
    for (const QString& family : QFontDatabase::families()) {
        if (!only.isEmpty() && QString::compare(family, only, Qt::CaseInsensitive) != 0)
            continue;
        if (charset == ANSI_CHARSET && !WritesLatin(family))
            continue;
        LOGFONT font;
        font.lfCharSet = charset;
        font.lfWeight = FW_NORMAL;
        const QByteArray name = family.toUtf8();
        // Longer names are cut, as the system's face-name field holds 31.
        std::strncpy(font.lfFaceName, name.constData(), LF_FACESIZE - 1);
        const DWORD type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        result = proc(font, type);
        if (result == 0)
            break;
    }
    return result;
}

bool IsFaceResolvedToScalableFont(const std::string& face)
{
    if (face.empty())
        return false;
    const QString name = QString::fromStdString(face);
    // A listed family settles the answer by itself, so a bitmap family gives false even if a
    // scalable substitute might exist.
    for (const QString& family : QFontDatabase::families())
        if (QString::compare(family, name, Qt::CaseInsensitive) == 0)
            return QFontDatabase::isScalable(family);
    const QString resolved = ResolvedFamily(name);
    // What the system gives for a name it has never heard of.
    const QString fallback = ResolvedFamily(QStringLiteral("Ostrel No Such Face 7f3a"));
    // A name resolving to the same family as the unknown one has no substitute of its own, so it
    // counts as not found.
    return !resolved.isEmpty() && QString::compare(resolved, fallback, Qt::CaseInsensitive) != 0 &&
           QFontDatabase::isScalable(resolved);
}
