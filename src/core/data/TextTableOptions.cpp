/*
 * Turns the options of a text table into one line of settings text and back. Two name tables serve
 * both directions: writing finds a name by its value, reading finds the value by its name. The
 * reader starts from a copy of the defaults and overwrites a field for each pair it knows.
 */
#include "core/data/TextTableOptions.h"

#include <QStringList>

namespace {

struct Named
{
    char delimiter;
    const char *name;
};

// Delimiters are written as words because the settings text itself splits on ';': a raw semicolon
// would end its own pair.
constexpr Named kDelimiterNames[] = {
    {'\t', "tab"}, {';', "semicolon"}, {',', "comma"}, {'|', "pipe"}, {' ', "blanks"}, {':', "colon"},
};

// The position is the TextEncoding value: encodingName indexes by it and encodingFromName casts
// the index back. The order must follow the enum, and the loop bound of 4 the length.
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

QString optionsText(const TextTableOptions &options)
{
    return QStringLiteral("encoding=%1;delimiter=%2;quoted=%3;header=%4;comments=%5;ragged=%6")
        .arg(encodingName(options.encoding), delimiterName(options.delimiter))
        .arg(int(options.quoted))
        .arg(int(options.header))
        .arg(int(options.skipComments))
        .arg(options.ragged == RaggedRows::Pad ? QStringLiteral("pad") : QStringLiteral("report"));
}

TextTableOptions optionsFromText(const QString &text, const TextTableOptions &defaults)
{
    TextTableOptions options = defaults;
    // Only "1" and "0" count: "quoted=yes" leaves the value set so far.
    const auto flag = [](const QString &value, bool fallback) {
        return value == u"1" ? true : value == u"0" ? false : fallback;
    };
    // A later pair of the same name wins, and a name not listed below is passed over.
    for (const QString &pair : text.split(u';', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (name == u"encoding")
            options.encoding = encodingFromName(value);
        else if (name == u"delimiter")
            options.delimiter = delimiterFromName(value);
        else if (name == u"quoted")
            options.quoted = flag(value, options.quoted);
        else if (name == u"header")
            options.header = flag(value, options.header);
        else if (name == u"comments")
            options.skipComments = flag(value, options.skipComments);
        else if (name == u"ragged")
            options.ragged = value == u"report" ? RaggedRows::Report : value == u"pad" ? RaggedRows::Pad : options.ragged;
    }
    return options;
}
