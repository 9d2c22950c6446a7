/*
 * Printf-style formatting goes through one internal function that appends to a string, and the
 * public forms only wrap it. The locale is switched for the calling thread alone, so other threads
 * keep theirs. Resource texts take their argument by plain replacement, not through printf.
 */
#include "platform/TextFormat.h"

#include "platform/StringTable.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// Switches the calling thread to the "C" locale while it lives.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Made once, on first use, and shared by all threads. If it could not be made, m_previous
        // stays null and the destructor restores nothing.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (c)
            m_previous = uselocale(c);
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(0);
};

__attribute__((format(printf, 2, 0))) void AppendFormatV(std::string& text, const char* format, va_list args)
{
    const CLocaleScope locale;
    // Most texts are short: one pass into a buffer on the stack.
    char small[256];
    va_list copy;
    // A pass through vsnprintf uses up its argument list, so the first one gets a copy and `args`
    // stays usable for the second.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length <= 0)
        return;
    const auto n = static_cast<std::size_t>(length);
    // The length excludes the terminating zero: 255 characters fit in the buffer, 256 need the
    // second pass.
    if (n < sizeof small) {
        text.append(small, n);
        return;
    }
    const std::size_t at = text.size();
    text.resize(at + n);
    // The extra byte is for the terminating zero, which lands on the string's own terminator.
    std::vsnprintf(text.data() + at, n + 1, format, args);
}

} // namespace

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args)
{
    std::string text;
    AppendFormatV(text, format, args);
    return text;
}

void AppendFormat(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(text, format, args);
    va_end(args);
}

std::string ReplaceFirstArgument(std::string_view text, std::string_view argument)
{
    std::string out(text);
    // The argument is not searched again, so a "%1" inside it stays as it is.
    if (const auto at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

std::string LoadStringWithArgument(UINT id, std::string_view argument)
{
    return ReplaceFirstArgument(LoadStringText(id), argument);
}
