#include "core/data/TextTableOptions.h"

namespace {

struct Named
{
    char delimiter;
    const char *name;
};

constexpr Named kDelimiterNames[] = {
    {'\t', "tab"}, {';', "semicolon"}, {',', "comma"}, {'|', "pipe"}, {' ', "blanks"}, {':', "colon"},
};

constexpr const char *kEncodingNames[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "Windows-1251"};

} // namespace

QString delimiterName(char delimiter)
{
    for (const Named &named : kDelimiterNames)
        if (named.delimiter == delimiter)
            return QLatin1String(named.name);
    return QStringLiteral("comma");
}

char delimiterFromName(const QString &name)
{
    for (const Named &named : kDelimiterNames)
        if (name == QLatin1String(named.name))
            return named.delimiter;
    return ',';
}

QString encodingName(TextEncoding encoding) { return QLatin1String(kEncodingNames[static_cast<int>(encoding)]); }

TextEncoding encodingFromName(const QString &name)
{
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kEncodingNames[i]))
            return static_cast<TextEncoding>(i);
    return TextEncoding::Utf8;
}
