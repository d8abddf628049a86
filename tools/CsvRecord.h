#pragma once
// RFC 4180 records for the tools that print what a reader made of a file, so that another
// program can read the cells back.

#include <QByteArray>
#include <QStringView>
#include <string>

namespace CsvRecord {

// Appends one field, quoted when it holds a comma, a quote or a line break.
inline void appendField(std::string &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    const bool quoted = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n');
    if (!quoted) {
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
    }
    out += '"';
    for (const char ch : utf8) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

} // namespace CsvRecord
