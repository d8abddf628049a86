#pragma once
// A small pull scanner for the one big XML part of a workbook, its worksheet. It works on the
// UTF-8 bytes as they come out of the archive, piece by piece, so memory stays at one piece
// plus the longest tag, whatever the size of a part. QXmlStreamReader spends most of an
// import turning every token into UTF-16; here only the texts a caller keeps are decoded.
//
// Well-formedness is checked as far as reading needs it: names, attributes, quotes, matching
// end tags, one root element, references, comments, CDATA and processing instructions.
// Namespace prefixes are accepted and dropped from element names. No document type
// declarations; UTF-8, or UTF-16 decoded on the way in.
//
// A part already in memory can be read in pieces, each by a scanner of its own, on as many
// threads: a piece starts where a tag starts, with the elements open there (a Context), or,
// for a guess made before they are known, as a fragment that stops at the first end tag of an
// element opened before it.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XmlScanner
{
public:
    // Writes up to max bytes of a part into `into`, returns how many; 0 at its end.
    using Source = std::function<std::int64_t(char *into, std::int64_t max)>;
    // EndOfPiece: only from a piece that is not the last, or from a fragment (see below).
    enum class Token { StartElement, EndElement, Characters, EndDocument, EndOfPiece };

    // A self-closing tag comes as its start and end; longer tags, comments and CDATA sections
    // are refused (text is handed over in pieces, so it has no such bound).
    static constexpr std::size_t kMaxMarkupBytes = std::size_t(16) << 20;

    XmlScanner(Source source, QString partName, std::size_t pieceBytes = std::size_t(256) << 10);

    struct Piece
    {
        std::string_view bytes;      // UTF-8, valid while the scanner is used
        std::int64_t offset = 0;     // of its first byte in the whole XML
        std::int64_t linesBefore = 0;
        bool last = true;            // ends where the whole XML ends
        bool utf16 = false;          // decoded from UTF-16, as its declaration may say
    };
    // The elements open between two tokens: their qualified names one after another, and the
    // length of each.
    struct Context
    {
        std::string openNames;
        std::vector<std::uint32_t> openLengths;
        bool rootSeen = false;
        bool operator==(const Context &) const = default;
    };
    // A piece read where it lies. Markup its end cuts is left unread: consumed() tells where the
    // next piece has to begin. A fragment's open elements are unknown; it ends (EndOfPiece,
    // leftFragment()) before the end tag of one of them, and at the end of the document.
    XmlScanner(const Piece &piece, QString partName, Context open, bool fragment);
    std::size_t consumed() const { return pos_; }
    bool leftFragment() const { return leftFragment_; }
    // A fragment's: only the elements opened in it and left open.
    Context context() const { return {openNames_, openLengths_, rootSeen_}; }
    // Whether a part starts as UTF-16; such a part is read through decodedFromUtf16, whose
    // pieces set Piece::utf16.
    static bool startsAsUtf16(std::string_view head);
    // The rest of a UTF-16 part as UTF-8, piece by piece; head: what was read of it already.
    static Source decodedFromUtf16(Source raw, std::string_view head);
    // Newlines in bytes: for the line numbers of messages.
    static std::int64_t linesIn(std::string_view bytes);

    // Throws WorkbookFault "The workbook is damaged (<part>, line <n>: <why>)." on malformed input.
    Token next();

    // Element name without its prefix (StartElement, EndElement).
    std::string_view name() const { return localName_; }
    // The value of an unprefixed attribute of the current start tag, references replaced;
    // valid until the next call of next().
    std::optional<std::string_view> attribute(std::string_view name);
    // Appends the current Characters, references replaced, as UTF-8.
    void appendText(std::string &out) const;

private:
    struct Attribute
    {
        std::string_view name;
        std::string_view raw;
        bool plain; // no reference and no blank to normalise
        std::string decoded;
        bool isDecoded;
    };
    enum class Scan { StartElement, EndElement, Characters, Skipped, Incomplete, LeftFragment };

    Scan scanMarkup();
    Scan scanText();
    Scan scanStartTag(const char *p, const char *end);
    Scan scanEndTag(const char *p, const char *end);
    Scan scanProcessingInstruction(const char *p, const char *end);
    const char *scanName(const char *p, const char *end, const char *&colon);
    void checkReferences(const char *p, const char *end);
    void checkEncoding(std::string_view declaration, const char *at);
    void refill();
    void start();
    Token endOfDocument();
    [[noreturn]] void fail(const char *at, const QString &why) const;
    void checkMarkupLength() const;
    bool outsideRoot() const { return openLengths_.empty() && !fragment_; }

    Source source_;
    QString partName_;
    std::size_t pieceBytes_;
    std::vector<char> buffer_;
    const char *data_ = nullptr; // buffer_'s, or the piece's
    std::size_t pos_ = 0, size_ = 0;
    std::int64_t linesBefore_ = 0; // newlines in the pieces already dropped
    std::int64_t bytesBefore_ = 0;
    std::size_t bomBytes_ = 0;
    bool eof_ = false, started_ = false, utf16_ = false;
    bool piece_ = false, fragment_ = false, leftFragment_ = false;

    // Open elements: their qualified names one after another, and the length of each.
    std::string openNames_;
    std::vector<std::uint32_t> openLengths_;
    bool rootSeen_ = false;
    bool pendingEnd_ = false;

    std::string_view localName_;
    std::vector<Attribute> attributes_;
    std::size_t attributeCount_ = 0;
    std::string_view text_;
    bool textPlain_ = true;
};
