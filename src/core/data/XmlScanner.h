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
    enum class Token { StartElement, EndElement, Characters, EndDocument };

    // A self-closing tag comes as its start and end; longer tags, comments and CDATA sections
    // are refused (text is handed over in pieces, so it has no such bound).
    static constexpr std::size_t kMaxMarkupBytes = std::size_t(16) << 20;

    XmlScanner(Source source, QString partName, std::size_t pieceBytes = std::size_t(256) << 10);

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
    enum class Scan { StartElement, EndElement, Characters, Skipped, Incomplete };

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

    Source source_;
    QString partName_;
    std::size_t pieceBytes_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, size_ = 0;
    std::int64_t linesBefore_ = 0; // newlines in the pieces already dropped
    std::int64_t bytesBefore_ = 0;
    std::size_t bomBytes_ = 0;
    bool eof_ = false, started_ = false, utf16_ = false;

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
