/*
 * Pulls XML tokens out of a ZIP part, feeding the parser only when it runs dry and turning its
 * errors into WorkbookFault with the part's name and line.
 */
#include "core/data/XmlPart.h"

#include "core/data/WorkbookFault.h"

XmlPart::XmlPart(ZipArchive &archive, const QString &name) : part_(archive.open(name)), name_(name) {}

QXmlStreamReader::TokenType XmlPart::next()
{
    for (;;) {
        const auto token = xml_.readNext();
        // Entities are declared only in a document type: refused before any could expand.
        if (token == QXmlStreamReader::DTD)
            throw WorkbookFault{QStringLiteral("The workbook is damaged (%1, line %2: document type declarations are not read).")
                                    .arg(name_)
                                    .arg(xml_.lineNumber())};
        if (token != QXmlStreamReader::Invalid)
            return token;
        // Running out of input is no error while the part has bytes left. The first call comes
        // through here too, as nothing is fed at construction.
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !part_->atEnd()) {
            xml_.addData(part_->read(std::int64_t(1) << 20));
            continue;
        }
        QString why = xml_.errorString();
        // The message below adds its own full stop.
        while (why.endsWith(u'.'))
            why.chop(1);
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1, line %2: %3).")
                                .arg(name_)
                                .arg(xml_.lineNumber())
                                .arg(why)};
    }
}
