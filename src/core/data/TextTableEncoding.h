#pragma once
// Which encoding a text table's bytes are in, and their text as UTF-8.

#include "core/data/TextTableOptions.h"

#include <QByteArray>
#include <QByteArrayView>

// A byte-order mark names it; else UTF-8 when the bytes are valid UTF-8; else Windows-1251 when
// they look Russian (words of letters from the upper half, as the original system's data bases
// have them); else what a detector made for the purpose (uchardet) finds, Windows-1251 when it
// finds nothing. cutShort: the bytes are the head of a longer file.
TextEncoding guessTextEncoding(QByteArrayView head, bool cutShort);

// The name ICU knows the encoding by.
const char *converterName(TextEncoding encoding);

// Whether the encoding is read through a converter into UTF-8 (all but UTF-8 and Windows-1251,
// which are split as they stand).
bool isConverted(TextEncoding encoding);

// The bytes as UTF-8 through the encoding's converter; a byte-order mark of UTF-16 is dropped.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
