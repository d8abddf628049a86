#pragma once
// How a text table (CSV, TSV, logger output) is split into cells. Every field is what the
// detection guesses for a file, and every one can be set otherwise.

#include <QChar>
#include <QString>
#include <array>

// UTF-8, UTF-16 and Windows-1251 (the data bases of the original system) are read directly; the
// other code pages are decoded through Qt's ICU converters.
enum class TextEncoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1251,
    Windows1252,
    Iso8859_15,
    Windows1250,
    Iso8859_2,
    Windows1253,
    Windows1254,
    Windows1257,
    Koi8R,
    Ibm866,
    ShiftJis,
    EucJp,
    Gb18030,
    Big5,
    EucKr,
};

// Every encoding in the order the import dialog offers them.
inline constexpr std::array<TextEncoding, 18> kTextEncodings{
    TextEncoding::Utf8,        TextEncoding::Windows1251, TextEncoding::Windows1252, TextEncoding::Iso8859_15,
    TextEncoding::Windows1250, TextEncoding::Iso8859_2,   TextEncoding::Windows1253, TextEncoding::Windows1254,
    TextEncoding::Windows1257, TextEncoding::Koi8R,       TextEncoding::Ibm866,      TextEncoding::ShiftJis,
    TextEncoding::EucJp,       TextEncoding::Gb18030,     TextEncoding::Big5,        TextEncoding::EucKr,
    TextEncoding::Utf16LE,     TextEncoding::Utf16BE,
};

// A short row: filled up with empty cells, or reported and left out.
enum class RaggedRows { Pad, Report };

// Blocks of rows parted by blank lines (gnuplot's data sets): read together as one table, or
// only the first of them.
enum class TextBlocks { AllAsOne, FirstOnly };

struct TextTableOptions
{
    TextEncoding encoding = TextEncoding::Utf8;
    // ',', ';', '\t', '|', ':' or ' ', which stands for a run of blanks and tabs.
    char delimiter = ',';
    // RFC 4180: a field in double quotes may hold delimiters, line breaks and doubled quotes.
    bool quoted = true;
    // The first row holds the column names; without one they are "Column 1", "Column 2", ...
    bool header = true;
    // Lines whose first non-blank character is '#'.
    bool skipComments = true;
    RaggedRows ragged = RaggedRows::Pad;
    // Lines before the table (a title, a note of the logger) that are not read.
    int skipLines = 0;
    TextBlocks blocks = TextBlocks::AllAsOne;

    friend bool operator==(const TextTableOptions &, const TextTableOptions &) = default;
};

inline constexpr std::array<char, 6> kTextTableDelimiters{'\t', ';', ',', '|', ' ', ':'};

// Names as settings and the import dialog keep them; unknown names read as the default.
QString delimiterName(char delimiter);
char delimiterFromName(const QString &name);
QString encodingName(TextEncoding encoding);
TextEncoding encodingFromName(const QString &name);

// All options in one text, as the settings keep them: "encoding=UTF-8;delimiter=comma;...".
QString optionsText(const TextTableOptions &options);
// Options from such a text; what it lacks or holds in a form not known comes from `defaults`.
TextTableOptions optionsFromText(const QString &text, const TextTableOptions &defaults = {});
