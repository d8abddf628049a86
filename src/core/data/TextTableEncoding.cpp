/*
 * Guesses the encoding of a text table's bytes and turns bytes of a known encoding into text. The
 * guess goes from the surest sign to the weakest: byte-order marks, validity as UTF-8, the share
 * of upper-half bytes standing in runs, and last uchardet, whose charset names a table maps to
 * TextEncoding. Decoding takes the converter's name from a second table and hands it to
 * QStringDecoder. Nothing is kept between calls, so they may come in any order.
 */
#include "core/data/TextTableEncoding.h"

#include "core/base/TextFileDecoding.h"

#include <QStringDecoder>
#include <uchardet/uchardet.h>

#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

struct Converter
{
    TextEncoding encoding;
    const char *name;
};

// Each name goes to QStringDecoder, so it must be one that Qt or its ICU converters accept. An
// encoding without an entry would be decoded as UTF-8.
constexpr Converter kConverters[] = {
    {TextEncoding::Utf8, "UTF-8"},
    {TextEncoding::Utf16LE, "UTF-16LE"},
    {TextEncoding::Utf16BE, "UTF-16BE"},
    {TextEncoding::Windows1251, "windows-1251"},
    {TextEncoding::Windows1252, "windows-1252"},
    {TextEncoding::Iso8859_15, "ISO-8859-15"},
    {TextEncoding::Windows1250, "windows-1250"},
    {TextEncoding::Iso8859_2, "ISO-8859-2"},
    {TextEncoding::Windows1253, "windows-1253"},
    {TextEncoding::Windows1254, "windows-1254"},
    {TextEncoding::Windows1257, "windows-1257"},
    {TextEncoding::Koi8R, "KOI8-R"},
    {TextEncoding::Ibm866, "IBM866"},
    {TextEncoding::ShiftJis, "Shift_JIS"},
    {TextEncoding::EucJp, "EUC-JP"},
    {TextEncoding::Gb18030, "GB18030"},
    {TextEncoding::Big5, "Big5"},
    {TextEncoding::EucKr, "EUC-KR"},
};

// What uchardet names, as one of ours.
struct Detected
{
    const char *name;
    TextEncoding encoding;
};

// Compared with strcmp, so the case must be exactly that of uchardet's names. Several names may
// lead to one encoding: ISO-8859-1 becomes Windows-1252, which has the same letters and adds
// printable characters in 0x80..0x9F.
constexpr Detected kDetected[] = {
    {"WINDOWS-1252", TextEncoding::Windows1252}, {"ISO-8859-1", TextEncoding::Windows1252},
    {"ISO-8859-15", TextEncoding::Iso8859_15},   {"WINDOWS-1250", TextEncoding::Windows1250},
    {"ISO-8859-2", TextEncoding::Iso8859_2},     {"MAC-CENTRALEUROPE", TextEncoding::Windows1250},
    {"WINDOWS-1253", TextEncoding::Windows1253}, {"ISO-8859-7", TextEncoding::Windows1253},
    {"WINDOWS-1254", TextEncoding::Windows1254}, {"ISO-8859-9", TextEncoding::Windows1254},
    {"WINDOWS-1257", TextEncoding::Windows1257}, {"ISO-8859-13", TextEncoding::Windows1257},
    {"ISO-8859-4", TextEncoding::Windows1257},   {"KOI8-R", TextEncoding::Koi8R},
    {"IBM866", TextEncoding::Ibm866},            {"SHIFT_JIS", TextEncoding::ShiftJis},
    {"EUC-JP", TextEncoding::EucJp},             {"GB18030", TextEncoding::Gb18030},
    {"BIG5", TextEncoding::Big5},                {"EUC-TW", TextEncoding::Big5},
    {"EUC-KR", TextEncoding::EucKr},             {"UHC", TextEncoding::EucKr},
    {"UTF-16", TextEncoding::Utf16LE},           {"UTF-16LE", TextEncoding::Utf16LE},
    {"UTF-16BE", TextEncoding::Utf16BE},
};

// Russian words in Windows-1251 are runs of bytes from the upper half (letters 0xC0..0xFF);
// West European text has a lone accented letter among plain ones.
bool looksRussian(QByteArrayView bytes)
{
    qsizetype high = 0, inRuns = 0, letters = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto ch = static_cast<unsigned char>(bytes[i]);
        if (ch < 0x80)
            continue;
        ++high;
        letters += ch >= 0xC0 || ch == 0xA8 || ch == 0xB8; // А..я, Ё, ё
        const bool before = i > 0 && static_cast<unsigned char>(bytes[i - 1]) >= 0x80;
        const bool after = i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x80;
        inRuns += before || after;
    }
    // At least 90% letters and 70% in runs, in whole numbers. A Russian word of six letters gives
    // 6 for all three counts and passes; the lone 0xE9 of "café" gives inRuns 0, and 0 >= 7 fails.
    // Without high > 0, plain ASCII would pass as 0 >= 0.
    return high > 0 && letters * 10 >= high * 9 && inRuns * 10 >= high * 7;
}

std::optional<TextEncoding> detected(QByteArrayView bytes)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                           uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), static_cast<std::size_t>(bytes.size())) != 0)
        return std::nullopt;
    // Tells uchardet that no more bytes come, so that it settles on a result before the charset is
    // asked for.
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    if (!name)
        return std::nullopt;
    for (const Detected &known : kDetected)
        if (std::strcmp(known.name, name) == 0)
            return known.encoding;
    return std::nullopt; // a Cyrillic code page, or one we do not offer
}

} // namespace

TextEncoding guessTextEncoding(QByteArrayView head, bool cutShort)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    // Tested before the code pages, since text in those rarely happens to be valid UTF-8, while
    // UTF-8 bytes would pass for letters of theirs. Plain ASCII ends here too.
    if (TextFile::isValidUtf8(head, cutShort))
        return TextEncoding::Utf8;
    if (looksRussian(head))
        return TextEncoding::Windows1251;
    return detected(head).value_or(TextEncoding::Windows1251);
}

const char *converterName(TextEncoding encoding)
{
    for (const Converter &converter : kConverters)
        if (converter.encoding == encoding)
            return converter.name;
    return "UTF-8";
}

bool isConverted(TextEncoding encoding)
{
    return encoding != TextEncoding::Utf8 && encoding != TextEncoding::Windows1251;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf16LE && bytes.startsWith("\xFF\xFE"))
        bytes = bytes.sliced(2);
    else if (encoding == TextEncoding::Utf16BE && bytes.startsWith("\xFE\xFF"))
        bytes = bytes.sliced(2);
    // Stateless: the bytes are taken as complete, so a character cut off at their end is not held
    // back for a later call.
    QStringDecoder decoder(converterName(encoding), QStringDecoder::Flag::Stateless);
    // Without ICU, or without this code page in it, there is no decoder; the bytes are then read
    // as Windows-1251.
    if (!decoder.isValid())
        return TextFile::decodeWindows1251(bytes);
    return decoder.decode(bytes);
}
