/*
 * Scans UTF-8 XML in place, one token for each call of next(). A '<' at pos_ goes to scanMarkup()
 * and other bytes to scanText(); these move pos_ only when they have a whole token or a usable
 * stretch of text. On a cut token next() refills from the source and scans it again from its
 * start, or, for a piece handed in, returns EndOfPiece. Text, names and plain attribute values are
 * views into the buffer, so they must be used before the next call. References are checked while
 * scanning, which lets attribute() and appendText() decode later without checks.
 */
#include "core/data/XmlScanner.h"

#include "core/data/WorkbookFault.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

enum : unsigned char { kNameStart = 1, kNameInner = 2 }; // kNameInner: a name character other than ':'

// Built at compile time: 'a' gets 3, '7' gets 2 and ':' gets 0, so a name scan stops at a colon.
// Bytes from 0x80 pass as name characters without being decoded.
constexpr std::array<unsigned char, 256> kNameTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool inner = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[static_cast<std::size_t>(c)] = (start ? kNameStart : 0) | (inner ? kNameInner : 0);
    }
    return table;
}();

// What the scanners of text and attribute values look out for, one table lookup a byte.
enum : unsigned char { kLess = 1, kReference = 2, kNotBlank = 4, kBlankToNormalise = 8 };

// The bits of a run are ORed together, so one pass tells how to treat it. '<' gets 5, '&' gets 6,
// a carriage return 10, a tab 8 and a space 0.
constexpr std::array<unsigned char, 256> kTextTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        unsigned char bits = 0;
        if (c == '<')
            bits |= kLess;
        // A carriage return is no reference, but it needs appendDecoded() just as '&' does, so the
        // two share a bit.
        if (c == '&' || c == '\r')
            bits |= kReference;
        if (c == '\t' || c == '\n' || c == '\r')
            bits |= kBlankToNormalise;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            bits |= kNotBlank;
        table[static_cast<std::size_t>(c)] = bits;
    }
    return table;
}();

bool isNameStart(char c) { return kNameTable[static_cast<unsigned char>(c)] & kNameStart; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Names are short: a loop beats a call of memcmp.
bool sameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool startsWith(const char *p, const char *end, std::string_view prefix)
{
    // The length is compared first, so nothing past end is read.
    return static_cast<std::size_t>(end - p) >= prefix.size() && std::string_view(p, prefix.size()) == prefix;
}

// Whether the bytes so far may still become `prefix` once more arrive.
bool mayBecome(const char *p, const char *end, std::string_view prefix)
{
    // "<!-" may still become "<!--"; "<!x" may not, and neither may a prefix that is already
    // complete.
    const auto have = static_cast<std::size_t>(end - p);
    return have < prefix.size() && prefix.substr(0, have) == std::string_view(p, have);
}

bool isXmlChar(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
           || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of the reference starting at `amp`, and the byte after its ';'; nullptr when it
// is no reference XML knows without a document type.
const char *readReference(const char *amp, const char *end, char32_t &code)
{
    // The search for ';' stops at end, so the caller decides how far a reference may reach.
    const char *body = amp + 1;
    const auto *semi = static_cast<const char *>(std::memchr(body, ';', static_cast<std::size_t>(end - body)));
    if (!semi)
        return nullptr;
    const std::string_view name(body, static_cast<std::size_t>(semi - body));
    if (name == "amp")
        code = U'&';
    else if (name == "lt")
        code = U'<';
    else if (name == "gt")
        code = U'>';
    else if (name == "quot")
        code = U'"';
    else if (name == "apos")
        code = U'\'';
    else if (name.size() >= 2 && name[0] == '#') {
        // Only a small x marks hexadecimal; in "&#X41;" the X is taken for a digit and refused.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return nullptr;
        code = 0;
        for (const char c : digits) {
            const int digit = digitValue(c, hex);
            if (digit < 0)
                return nullptr;
            // Held at one past the last Unicode code, 0x10FFFF. Even times 16 that fits 32 bits,
            // so a long row of digits cannot wrap round to a valid character, and isXmlChar()
            // refuses the capped value.
            code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
        }
        if (!isXmlChar(code))
            return nullptr;
    } else {
        return nullptr;
    }
    return semi + 1;
}

// The code must be a valid character, as readReference() ensures. 0x20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// References replaced and line ends normalised as XML wants; in attribute values every
// blank becomes a space. The references were checked while scanning.
void appendDecoded(std::string &out, std::string_view raw, bool attribute)
{
    // Copies the stretches between special characters whole. "a&amp;b", CR LF, "c" comes out as
    // "a&b", a line feed and "c" in text, and as "a&b c" in an attribute.
    const char *p = raw.data();
    const char *end = p + raw.size();
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '&' && *p != '\r' && !(attribute && (*p == '\t' || *p == '\n')))
            ++p;
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        if (*p == '&') {
            char32_t code = 0;
            // The result is not tested for nullptr: raw must have passed checkReferences() before.
            p = readReference(p, end, code);
            appendUtf8(out, code);
        } else {
            // CR LF counts as one line end, so its first byte is skipped and one character written
            // for both.
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            out += attribute ? ' ' : '\n';
            ++p;
        }
    }
}

QString shown(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A UTF-16 part handed over as UTF-8, piece by piece; the decoder keeps what a piece cuts.
class Utf16Source
{
public:
    // The head is what was read to recognise the encoding; it is decoded at once, so no text is
    // lost and the view need not live on. The decoder is held by a shared pointer because it
    // cannot be copied, while this source then can; copies share its state.
    Utf16Source(XmlScanner::Source raw, QStringDecoder::Encoding encoding, std::string_view head)
        : raw_(std::move(raw)), decoder_(std::make_shared<QStringDecoder>(encoding))
    {
        out_ = QString(decoder_->decode(QByteArrayView(head.data(), static_cast<qsizetype>(head.size())))).toStdString();
    }
    std::int64_t operator()(char *into, std::int64_t max)
    {
        // A read may decode to nothing, for instance one byte of a two-byte unit. Returning 0 then
        // would look like the end, so reading goes on until there is text or the source is done.
        while (at_ == out_.size() && !end_) {
            std::vector<char> piece(std::size_t(1) << 16);
            const std::int64_t got = raw_(piece.data(), static_cast<std::int64_t>(piece.size()));
            if (got <= 0) {
                end_ = true;
                break;
            }
            out_ = QString(decoder_->decode(QByteArrayView(piece.data(), got))).toStdString();
            at_ = 0;
        }
        // Hands over no more than asked; the remainder waits in out_ for the next call.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(max), out_.size() - at_);
        std::memcpy(into, out_.data() + at_, n);
        at_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    XmlScanner::Source raw_;
    std::shared_ptr<QStringDecoder> decoder_;
    std::string out_;
    std::size_t at_ = 0;
    bool end_ = false;
};

} // namespace

// Reads nothing yet; the first next() does, through start(). A piece size of at least 1 makes a
// refill ask for something.
XmlScanner::XmlScanner(Source source, QString partName, std::size_t pieceBytes)
    : source_(std::move(source)), partName_(std::move(partName)), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)),
      buffer_(pieceBytes_), data_(buffer_.data())
{
}

// Scans the caller's bytes without copying them, so they must outlive the scanner. With started_
// set, start() and its look at the encoding are passed over: pieces are already UTF-8. A fragment
// begins somewhere inside the root, hence rootSeen_ is set for it.
XmlScanner::XmlScanner(const Piece &piece, QString partName, Context open, bool fragment)
    : partName_(std::move(partName)), pieceBytes_(0), data_(piece.bytes.data()), size_(piece.bytes.size()),
      linesBefore_(piece.linesBefore), bytesBefore_(piece.offset), eof_(piece.last), started_(true), piece_(true),
      fragment_(fragment), openNames_(std::move(open.openNames)), openLengths_(std::move(open.openLengths)),
      rootSeen_(open.rootSeen || fragment)
{
    utf16_ = piece.utf16;
    // A byte order mark can stand only at the very start of the part, so later pieces are not
    // searched for one.
    if (piece.offset == 0 && startsWith(data_, data_ + size_, "\xEF\xBB\xBF"))
        pos_ = bomBytes_ = 3;
}

// Worksheets have few line breaks, so memchr beats looking at every byte.
std::int64_t XmlScanner::linesIn(std::string_view bytes)
{
    // Only line feeds count, so CR LF is one line.
    std::int64_t lines = 0;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
        ++lines;
        ++p;
    }
    return lines;
}

XmlScanner::Source XmlScanner::decodedFromUtf16(Source raw, std::string_view head)
{
    const char *p = head.data();
    const char *end = p + head.size();
    // Without a byte order mark the first '<' tells the order: 3C 00 is little-endian. Anything
    // else is taken as big-endian, so startsAsUtf16() must have said yes first.
    const bool little = startsWith(p, end, "\xFF\xFE") || startsWith(p, end, std::string_view("<\0", 2));
    return Utf16Source(std::move(raw), little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, head);
}

bool XmlScanner::startsAsUtf16(std::string_view head)
{
    // The patterns holding a zero byte are given with their length, since a plain literal would
    // end at the zero.
    const char *p = head.data();
    const char *end = p + head.size();
    return startsWith(p, end, "\xFF\xFE") || startsWith(p, end, "\xFE\xFF") || startsWith(p, end, std::string_view("<\0", 2))
           || startsWith(p, end, std::string_view("\0<", 2));
}

XmlScanner::Token XmlScanner::next()
{
    // The second half of a self-closing tag. Nothing is scanned, so localName_ still names the
    // element.
    if (pendingEnd_) {
        pendingEnd_ = false;
        return Token::EndElement;
    }
    if (!started_)
        start();
    for (;;) {
        if (pos_ == size_) {
            if (eof_)
                return fragment_ ? Token::EndOfPiece : endOfDocument(); // a fragment cannot tell what is still open
            // Between pieces an open element is no error; the caller carries the open names on.
            if (piece_)
                return Token::EndOfPiece;
            refill();
            continue;
        }
        const Scan scan = data_[pos_] == '<' ? scanMarkup() : scanText();
        switch (scan) {
        case Scan::StartElement:
            return Token::StartElement;
        case Scan::EndElement:
            return Token::EndElement;
        case Scan::Characters:
            return Token::Characters;
        case Scan::Skipped:
            break;
        case Scan::Incomplete:
            // With no more bytes to come, a cut token can never be completed. Text does not get
            // here, as scanText() takes all of it at the end.
            if (eof_)
                fail(data_ + size_, QStringLiteral("the XML ends inside a tag"));
            // pos_ stays at the start of the cut token, so the caller can put the unread bytes
            // before the next piece.
            if (piece_) {
                checkMarkupLength();
                return Token::EndOfPiece;
            }
            refill();
            break;
        // The end tag closes an element opened before this fragment. It is left unread, for a
        // reader that knows the open names.
        case Scan::LeftFragment:
            leftFragment_ = true;
            return Token::EndOfPiece;
        }
    }
}

void XmlScanner::start()
{
    started_ = true;
    // Four bytes are enough for the marks tested below, but a very short part may end before that.
    while (size_ < 4 && !eof_)
        refill();
    const char *p = buffer_.data();
    const char *end = p + size_;
    if (startsWith(p, end, "\xEF\xBB\xBF")) {
        pos_ = bomBytes_ = 3;
        return;
    }
    if (!startsAsUtf16(std::string_view(p, size_)))
        return;
    // UTF-16 is rare: it goes through a decoder, and the scanner sees UTF-8 as always.
    source_ = decodedFromUtf16(std::move(source_), std::string_view(p, size_));
    utf16_ = true;
    // The raw bytes now live on in the decoder. The source may have ended while they were read, so
    // eof_ is cleared too, or the decoded text would never be fetched.
    size_ = 0;
    eof_ = false;
}

void XmlScanner::checkMarkupLength() const
{
    // What lies between pos_ and size_ is the token not yet complete, so this bounds both memory
    // and rescanning.
    if (size_ - pos_ > kMaxMarkupBytes)
        fail(data_ + pos_, QStringLiteral("a tag, comment or CDATA section is longer than %1 MB").arg(kMaxMarkupBytes >> 20));
}

void XmlScanner::refill()
{
    // Has to come first: it guarantees that keep is at most kMaxMarkupBytes, without which the
    // subtraction for want below would wrap.
    checkMarkupLength();
    // With pieces of 64 KB and 100 KB of unfinished tag, want becomes 100 KB, as far as the bound
    // leaves room.
    const std::size_t keep = size_ - pos_;
    // Counted before the move overwrites these bytes. Line numbers in errors and the place of the
    // XML declaration rest on these two totals.
    linesBefore_ += linesIn({buffer_.data(), pos_});
    bytesBefore_ += static_cast<std::int64_t>(pos_);
    std::memmove(buffer_.data(), buffer_.data() + pos_, keep);
    pos_ = 0;
    size_ = keep;
    // An unfinished tag longer than a piece doubles what is read, so scanning it again stays
    // linear, but not beyond the bound for tags.
    const std::size_t want = std::max(pieceBytes_, std::min(keep, kMaxMarkupBytes - keep));
    if (buffer_.size() < size_ + want)
        buffer_.resize(size_ + want);
    // The resize may have moved the buffer, so views from earlier tokens no longer hold.
    data_ = buffer_.data();
    // A source may hand over less than asked: taking it as it comes would make that rescan quadratic.
    for (std::size_t filled = 0; filled < want && !eof_;) {
        const std::int64_t got = source_(buffer_.data() + size_, static_cast<std::int64_t>(want - filled));
        if (got <= 0) {
            eof_ = true;
        } else {
            const auto taken = std::min(static_cast<std::size_t>(got), want - filled);
            filled += taken;
            size_ += taken;
        }
    }
}

XmlScanner::Token XmlScanner::endOfDocument()
{
    const char *end = data_ + size_;
    // The open names stand end to end in openNames_, the innermost last, so its length is enough
    // to cut it out for the message.
    if (!openLengths_.empty())
        fail(end, QStringLiteral("the XML ends before </%1>")
                      .arg(shown(std::string_view(openNames_).substr(openNames_.size() - openLengths_.back()))));
    if (!rootSeen_)
        fail(end, QStringLiteral("the XML has no root element"));
    return Token::EndDocument;
}

// Takes the text up to the next '<' or the end of the bytes. One text may come as several
// Characters tokens, split by pieces, comments or CDATA, so callers have to join them.
XmlScanner::Scan XmlScanner::scanText()
{
    const char *begin = data_ + pos_;
    const char *end = data_ + size_;
    unsigned seen = 0;
    const char *stop = begin;
    for (; stop < end; ++stop) {
        const unsigned bits = kTextTable[static_cast<unsigned char>(*stop)];
        if (bits & kLess)
            break;
        seen |= bits;
    }
    if (stop == end && !eof_) {
        // A reference or CR LF cut by the end of the piece waits for the next one.
        const std::size_t amp = std::string_view(begin, static_cast<std::size_t>(stop - begin)).rfind('&');
        if (amp != std::string_view::npos && !std::memchr(begin + amp, ';', static_cast<std::size_t>(stop - begin) - amp))
            stop = begin + amp;
        // Whether a line feed follows is not known yet; converting the carriage return now could
        // make two line ends of one.
        if (stop > begin && stop[-1] == '\r')
            --stop;
        // Nothing but the cut tail is there, so more bytes are needed before any text can be
        // given.
        if (stop == begin)
            return Scan::Incomplete;
        // The bits of the tail held back must not count. "12&am" gives the plain text "12", and
        // "&am" waits.
        seen = 0;
        for (const char *p = begin; p < stop; ++p)
            seen |= kTextTable[static_cast<unsigned char>(*p)];
    }
    const bool plain = !(seen & kReference);
    const bool blank = !(seen & kNotBlank);
    if (!plain)
        checkReferences(begin, stop);
    // Blanks between the declaration, comments and the root are allowed and skipped; anything else
    // there is an error.
    if (outsideRoot() && !blank)
        fail(begin, QStringLiteral("text outside the root element"));
    text_ = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    textPlain_ = plain;
    pos_ = static_cast<std::size_t>(stop - data_);
    return outsideRoot() ? Scan::Skipped : Scan::Characters;
}

XmlScanner::Scan XmlScanner::scanMarkup()
{
    const char *p = data_ + pos_;
    const char *end = data_ + size_;
    // A lone '<' does not yet tell which kind of markup follows.
    if (end - p < 2)
        return Scan::Incomplete;
    if (p[1] == '/')
        return scanEndTag(p, end);
    if (p[1] == '?')
        return scanProcessingInstruction(p, end);
    if (p[1] != '!')
        return scanStartTag(p, end);

    constexpr std::string_view comment = "<!--", cdata = "<![CDATA[", doctype = "<!DOCTYPE";
    if (startsWith(p, end, comment)) {
        // The search starts after the opening, so the dashes of "<!-->" do not close the comment
        // they open.
        const std::size_t close = std::string_view(p, static_cast<std::size_t>(end - p)).find("-->", comment.size());
        if (close == std::string_view::npos)
            return Scan::Incomplete;
        pos_ += close + 3;
        return Scan::Skipped;
    }
    if (startsWith(p, end, cdata)) {
        const std::size_t close = std::string_view(p, static_cast<std::size_t>(end - p)).find("]]>", cdata.size());
        if (close == std::string_view::npos)
            return Scan::Incomplete;
        if (outsideRoot())
            fail(p, QStringLiteral("a CDATA section outside the root element"));
        // In "<![CDATA[ab]]>" close is 11 and the opening has 9 bytes, which leaves the 2 bytes of
        // text.
        text_ = std::string_view(p + cdata.size(), close - cdata.size());
        // An '&' in CDATA is an ordinary character and must not be decoded.
        textPlain_ = true;
        pos_ += close + 3;
        return Scan::Characters;
    }
    if (startsWith(p, end, doctype))
        fail(p, QStringLiteral("document type declarations are not read"));
    // Bytes such as "<!D" may only be cut short, so they wait for more before being called
    // unknown.
    if (mayBecome(p, end, comment) || mayBecome(p, end, cdata) || mayBecome(p, end, doctype))
        return Scan::Incomplete;
    fail(p, QStringLiteral("unknown markup after <!"));
}

// Past the name at p, its colon in `colon` (or nullptr); nullptr when the name may go on in
// the next piece. Results go back in registers: views written through references and read
// back whole stall the store buffer, and this runs for every tag and attribute.
inline const char *XmlScanner::scanName(const char *p, const char *end, const char *&colon)
{
    colon = nullptr;
    if (p == end)
        return nullptr;
    if (!isNameStart(*p))
        fail(p, QStringLiteral("a name is expected, not \"%1\"").arg(shown(std::string_view(p, 1))));
    const char *q = p + 1;
    for (;;) {
        while (q < end && (kNameTable[static_cast<unsigned char>(*q)] & kNameInner))
            ++q;
        // Only the first byte after the name proves that it is complete, hence a name touching the
        // end counts as cut.
        if (q == end || *q != ':')
            break;
        if (colon)
            fail(q, QStringLiteral("a name with more than one colon"));
        colon = q++;
    }
    if (q == end)
        return nullptr;
    // Refuses "a:"; a name like ":a" has already failed, as a colon cannot start one.
    if (colon == q - 1)
        fail(q, QStringLiteral("a name ends with its prefix's colon"));
    return q;
}

// A cut tag is scanned again from its '<', so until the closing '>' is found only the attribute
// list is written, and that is started afresh here. The root flag, the open names and pos_ change
// at the end.
XmlScanner::Scan XmlScanner::scanStartTag(const char *p, const char *end)
{
    const char *colon = nullptr;
    const char *q = scanName(p + 1, end, colon);
    if (!q)
        return Scan::Incomplete;
    const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
    attributeCount_ = 0;
    bool selfClosing = false;
    for (;;) {
        const char *blanks = q;
        while (q < end && isBlank(*q))
            ++q;
        if (q == end)
            return Scan::Incomplete;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end)
                return Scan::Incomplete;
            if (q[1] != '>')
                fail(q, QStringLiteral("/ without > in the tag <%1>").arg(shown(name)));
            selfClosing = true;
            q += 2;
            break;
        }
        // No blank was passed since the name or the last value, as in a="1"b="2".
        if (q == blanks)
            fail(q, QStringLiteral("attributes of <%1> run together").arg(shown(name)));

        const char *attributeBegin = q;
        const char *attributeColon = nullptr;
        q = scanName(q, end, attributeColon);
        if (!q)
            return Scan::Incomplete;
        const std::string_view attributeName(attributeBegin, static_cast<std::size_t>(q - attributeBegin));
        while (q < end && isBlank(*q))
            ++q;
        if (q == end)
            return Scan::Incomplete;
        if (*q != '=')
            fail(q, QStringLiteral("the attribute %1 has no value").arg(shown(attributeName)));
        for (++q; q < end && isBlank(*q);)
            ++q;
        if (q == end)
            return Scan::Incomplete;
        const char quote = *q;
        if (quote != '"' && quote != '\'')
            fail(q, QStringLiteral("the value of %1 is not quoted").arg(shown(attributeName)));
        const char *value = ++q;
        const char *close = value;
        unsigned seen = 0;
        // Runs to the same kind of quote, so a '>' or the other quote inside the value does not
        // end it.
        for (; close < end && *close != quote; ++close)
            seen |= kTextTable[static_cast<unsigned char>(*close)];
        if (close == end)
            return Scan::Incomplete;
        if (seen & kLess)
            fail(value, QStringLiteral("< in the value of %1").arg(shown(attributeName)));
        // A plain value can be given out as a view; others are decoded when attribute() first
        // asks.
        const bool plain = !(seen & (kReference | kBlankToNormalise));
        if (seen & kReference)
            checkReferences(value, close);
        // Names are compared with their prefix, so id and r:id may stand together.
        for (std::size_t i = 0; i < attributeCount_; ++i)
            if (sameBytes(attributes_[i].name, attributeName))
                fail(attributeName.data(), QStringLiteral("the attribute %1 is given twice").arg(shown(attributeName)));
        // Entries are kept from tag to tag and reused, with the memory of their decoded strings;
        // attributeCount_ tells how many belong to this tag.
        if (attributeCount_ == attributes_.size())
            attributes_.emplace_back();
        Attribute &attribute = attributes_[attributeCount_++];
        attribute.name = attributeName;
        attribute.raw = std::string_view(value, static_cast<std::size_t>(close - value));
        attribute.plain = plain;
        // A reused entry may still hold the decoded value of an earlier tag.
        attribute.isDecoded = false;
        q = close + 1;
    }

    if (rootSeen_ && outsideRoot())
        fail(p, QStringLiteral("a second root element <%1>").arg(shown(name)));
    rootSeen_ = true;
    localName_ = colon ? std::string_view(colon + 1, static_cast<std::size_t>(name.data() + name.size() - colon - 1)) : name;
    // A self-closing element is never added to the open names; next() gives its end by itself.
    if (selfClosing) {
        pendingEnd_ = true;
    } else {
        // After <a><bc> the names are "abc" and the lengths 1 and 2, which saves a string for each
        // element.
        openNames_.append(name);
        openLengths_.push_back(static_cast<std::uint32_t>(name.size()));
    }
    pos_ = static_cast<std::size_t>(q - data_);
    return Scan::StartElement;
}

XmlScanner::Scan XmlScanner::scanEndTag(const char *p, const char *end)
{
    const char *colon = nullptr;
    const char *q = scanName(p + 2, end, colon);
    if (!q)
        return Scan::Incomplete;
    const std::string_view name(p + 2, static_cast<std::size_t>(q - p - 2));
    while (q < end && isBlank(*q))
        ++q;
    if (q == end)
        return Scan::Incomplete;
    if (*q != '>')
        fail(q, QStringLiteral("the end tag </%1> is not closed by >").arg(shown(name)));
    // In a fragment the start tag may lie in an earlier piece, so this is no error there.
    if (openLengths_.empty()) {
        if (fragment_)
            return Scan::LeftFragment;
        fail(p, QStringLiteral("</%1> without its start tag").arg(shown(name)));
    }
    const std::size_t length = openLengths_.back();
    const std::string_view open = std::string_view(openNames_).substr(openNames_.size() - length);
    // Full names are compared, prefix included, though callers are given the local name.
    if (!sameBytes(open, name))
        fail(p, QStringLiteral("</%1> where </%2> is expected").arg(shown(name), shown(open)));
    openNames_.resize(openNames_.size() - length);
    openLengths_.pop_back();
    localName_ = colon ? std::string_view(colon + 1, static_cast<std::size_t>(name.data() + name.size() - colon - 1)) : name;
    pos_ = static_cast<std::size_t>(q + 1 - data_);
    return Scan::EndElement;
}

XmlScanner::Scan XmlScanner::scanProcessingInstruction(const char *p, const char *end)
{
    // Searching from byte 2 keeps the opening '?' of "<?>" from being taken for the closing one.
    const std::size_t close = std::string_view(p, static_cast<std::size_t>(end - p)).find("?>", 2);
    if (close == std::string_view::npos)
        return Scan::Incomplete;
    const char *stop = p + close;
    const char *colon = nullptr;
    const char *q = scanName(p + 2, stop + 1, colon); // the '?' ends the name at the latest
    const std::string_view target(p + 2, static_cast<std::size_t>(q - p - 2));
    // The bit 0x20 folds ASCII capitals, so XML in any case is caught; longer targets such as
    // xml-stylesheet are skipped unread.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
        // The place is counted from the start of the part, across refills and pieces; only a byte
        // order mark may come before the declaration.
        if (bytesBefore_ + static_cast<std::int64_t>(pos_) != static_cast<std::int64_t>(bomBytes_))
            fail(p, QStringLiteral("the XML declaration is not at the start"));
        checkEncoding(std::string_view(q, static_cast<std::size_t>(stop - q)), p);
    }
    pos_ += close + 2;
    return Scan::Skipped;
}

void XmlScanner::checkEncoding(std::string_view declaration, const char *at)
{
    std::size_t from = declaration.find("encoding");
    // Without a stated encoding the bytes are read as the UTF-8 they are by default.
    if (from == std::string_view::npos)
        return;
    from = declaration.find_first_of("\"'", from);
    if (from == std::string_view::npos)
        return;
    const std::size_t to = declaration.find(declaration[from], from + 1);
    const QString encoding = shown(declaration.substr(from + 1, to - from - 1));
    // US-ASCII is a subset of UTF-8. UTF-16 is accepted only when the bytes did come through the
    // decoder, which leaves the declaration's text unchanged.
    const bool readable = encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0
                          || encoding.compare(u"US-ASCII", Qt::CaseInsensitive) == 0
                          || (utf16_ && encoding.startsWith(u"UTF-16", Qt::CaseInsensitive));
    if (!readable)
        fail(at, QStringLiteral("the XML is encoded in %1, not in UTF-8").arg(encoding));
}

void XmlScanner::checkReferences(const char *p, const char *end)
{
    for (;;) {
        const auto *amp = static_cast<const char *>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (!amp)
            return;
        char32_t code = 0;
        // Goes on after the reference's ';', so in "&amp;lt;" the rest "lt;" is plain text and not
        // a second reference.
        p = readReference(amp, end, code);
        if (!p)
            fail(amp, QStringLiteral("a bad reference \"%1\"")
                          .arg(shown(std::string_view(amp, std::min<std::size_t>(12, static_cast<std::size_t>(end - amp))))));
    }
}

// The name is matched as written in the file, prefix included. An absent attribute gives nullopt,
// an empty one an empty view.
std::optional<std::string_view> XmlScanner::attribute(std::string_view name)
{
    for (std::size_t i = 0; i < attributeCount_; ++i) {
        Attribute &attribute = attributes_[i];
        if (!sameBytes(attribute.name, name))
            continue;
        if (attribute.plain)
            return attribute.raw;
        // Decoded once and kept, so asking again costs only the search; the view holds until the
        // next start tag is scanned.
        if (!attribute.isDecoded) {
            attribute.decoded.clear();
            appendDecoded(attribute.decoded, attribute.raw, true);
            attribute.isDecoded = true;
        }
        return std::string_view(attribute.decoded);
    }
    return std::nullopt;
}

void XmlScanner::appendText(std::string &out) const
{
    // Adds to out without clearing it, so the parts of a split text can be collected in one
    // string.
    if (textPlain_)
        out.append(text_);
    else
        appendDecoded(out, text_, false);
}

void XmlScanner::fail(const char *at, const QString &why) const
{
    const std::int64_t line = linesBefore_ + linesIn({data_, static_cast<std::size_t>(at - data_)}) + 1;
    throw WorkbookFault{QStringLiteral("The workbook is damaged (%1, line %2: %3).").arg(partName_).arg(line).arg(why)};
}
