/*
 * Turns the choices for splitting a text table into text and back. Delimiters and encodings are
 * looked up in two constant tables, the first searched by value or name, the second indexed by the
 * enum's number. optionsText joins the choices as name=value pairs parted by semicolons, and
 * optionsFromText starts from the given defaults and overwrites them pair by pair. The names are
 * therefore a stored format: renaming one makes texts written earlier read differently.
 */
#include "core/data/TextTableOptions.h"

#include <QStringList>

#include <iterator>

namespace {

struct Named
{
    char delimiter;
    const char *name;
};

constexpr Named kDelimiterNames[] = {
    {'\t', "tab"}, {';', "semicolon"}, {',', "comma"}, {'|', "pipe"}, {' ', "blanks"}, {':', "colon"},
};

// In the order of TextEncoding.
constexpr const char *kEncodingNames[] = {
    "UTF-8",        "UTF-16LE",     "UTF-16BE",     "Windows-1251", "Windows-1252", "ISO-8859-15",
    "Windows-1250", "ISO-8859-2",   "Windows-1253", "Windows-1254", "Windows-1257", "KOI8-R",
    "IBM866",       "Shift_JIS",    "EUC-JP",       "GB18030",      "Big5",         "EUC-KR",
};
// Checks the count alone. The order has to be kept by hand, because encodingName and
// encodingFromName cast between index and enum value.
static_assert(std::size(kEncodingNames) == kTextEncodings.size());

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
    // Case does not matter here, unlike in delimiterFromName: "utf-8" finds index 0.
    for (int i = 0; i < int(std::size(kEncodingNames)); ++i)
        if (name.compare(QLatin1String(kEncodingNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TextEncoding>(i);
    return TextEncoding::Utf8;
}

QString optionsText(const TextTableOptions &options)
{
    // The defaults give "encoding=UTF-8;delimiter=comma;quoted=1;header=1;comments=1;ragged=pad".
    // Delimiters are written by name, as a bare ';' would split the pair when read back.
    QString text = QStringLiteral("encoding=%1;delimiter=%2;quoted=%3;header=%4;comments=%5;ragged=%6")
                       .arg(encodingName(options.encoding), delimiterName(options.delimiter))
                       .arg(int(options.quoted))
                       .arg(int(options.header))
                       .arg(int(options.skipComments))
                       .arg(options.ragged == RaggedRows::Pad ? QStringLiteral("pad") : QStringLiteral("report"));
    // Only where lines are skipped, so the texts of earlier choices stay as they were.
    if (options.skipLines > 0)
        text += QStringLiteral(";skip=%1").arg(options.skipLines);
    // Written only when it differs from AllAsOne. As with skip, a text without it leaves the value
    // of the reader's defaults.
    if (options.blocks == TextBlocks::FirstOnly)
        text += QStringLiteral(";blocks=first");
    return text;
}

TextTableOptions optionsFromText(const QString &text, const TextTableOptions &defaults)
{
    TextTableOptions options = defaults;
    // Only "1" and "0" are taken; any other value keeps what the option held before.
    const auto flag = [](const QString &value, bool fallback) {
        return value == u"1" ? true : value == u"0" ? false : fallback;
    };
    // Pairs may come in any order, unknown names are passed over, and of a repeated name the last
    // valid value wins.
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
        else if (name == u"skip") {
            // toInt returns 0 on failure, so without ok a value such as "x" would reset skipLines
            // to 0. A negative number is ignored as well.
            bool ok = false;
            const int lines = value.toInt(&ok);
            if (ok && lines >= 0)
                options.skipLines = lines;
        } else if (name == u"blocks")
            options.blocks = value == u"first" ? TextBlocks::FirstOnly : value == u"all" ? TextBlocks::AllAsOne : options.blocks;
        else if (name == u"ragged")
            options.ragged = value == u"report" ? RaggedRows::Report : value == u"pad" ? RaggedRows::Pad : options.ragged;
    }
    return options;
}
