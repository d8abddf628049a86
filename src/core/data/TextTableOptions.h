#pragma once
// How a text table (CSV, TSV, logger output) is split into cells. Every field is what the
// detection guesses for a file, and every one can be set otherwise.

#include <QChar>
#include <QString>
#include <array>

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1251 };

// A short row: filled up with empty cells, or reported and left out.
enum class RaggedRows { Pad, Report };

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
