#pragma once
// Streams one XML part of a ZIP package into QXmlStreamReader piece by piece.

#include "core/data/ZipArchive.h"

#include <QXmlStreamReader>
#include <memory>

class XmlPart
{
public:
    XmlPart(ZipArchive &archive, const QString &name);

    // The next token; throws WorkbookFault on malformed or cut-short XML.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader &xml() { return xml_; }

private:
    std::unique_ptr<ZipArchive::Part> part_;
    QString name_;
    QXmlStreamReader xml_;
};
