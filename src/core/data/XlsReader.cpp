#include "core/data/XlsReader.h"

#include "core/base/NumberText.h"
#include "core/base/ParallelFor.h"
#include "core/data/CellText.h"
#include "core/data/CompoundFile.h"
#include "core/data/StringPool.h"
#include "core/data/WorkbookFault.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

// Record identifiers; BIFF2 and BIFF3-4 spell some records differently.
enum : quint16 {
    kBlank2 = 0x0001, kInteger2 = 0x0002, kNumber2 = 0x0003, kLabel2 = 0x0004, kBoolErr2 = 0x0005,
    kFormula = 0x0006, kString2 = 0x0007, kBof2 = 0x0009, kEof = 0x000A, kFormat2 = 0x001E,
    kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C, kCodePage = 0x0042,
    kBoundSheet = 0x0085, kMulRk = 0x00BD, kMulBlank = 0x00BE, kRString = 0x00D6, kXf5 = 0x00E0,
    kSst = 0x00FC, kLabelSst = 0x00FD, kBlank = 0x0201, kNumber = 0x0203, kLabel = 0x0204,
    kBoolErr = 0x0205, kFormula3 = 0x0206, kString = 0x0207, kBof3 = 0x0209, kXf3 = 0x0243,
    kRk = 0x027E, kFormula4 = 0x0406, kBof4 = 0x0409, kFormat = 0x041E, kXf4 = 0x0443, kBof = 0x0809,
};

enum : quint16 { kGlobals = 0x0005, kWorksheet = 0x0010, kWorkspace = 0x0100 };

bool isBof(quint16 id) { return id == kBof || id == kBof2 || id == kBof3 || id == kBof4; }

[[noreturn]] void damaged(const QString &why)
{
    throw damagedWorkbook(why);
}

QString recordName(quint16 id)
{
    switch (id) {
    case kSst: return QStringLiteral("SST");
    case kLabelSst: return QStringLiteral("LABELSST");
    case kLabel: case kLabel2: return QStringLiteral("LABEL");
    case kRString: return QStringLiteral("RSTRING");
    case kNumber: case kNumber2: return QStringLiteral("NUMBER");
    case kInteger2: return QStringLiteral("INTEGER");
    case kRk: return QStringLiteral("RK");
    case kMulRk: return QStringLiteral("MULRK");
    case kMulBlank: return QStringLiteral("MULBLANK");
    case kBlank: case kBlank2: return QStringLiteral("BLANK");
    case kBoolErr: case kBoolErr2: return QStringLiteral("BOOLERR");
    case kFormula: case kFormula3: case kFormula4: return QStringLiteral("FORMULA");
    case kString: case kString2: return QStringLiteral("STRING");
    case kFormat: case kFormat2: return QStringLiteral("FORMAT");
    case kXf3: case kXf4: case kXf5: return QStringLiteral("XF");
    case kBoundSheet: return QStringLiteral("BOUNDSHEET");
    case kBof: case kBof2: case kBof3: case kBof4: return QStringLiteral("BOF");
    default: return QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0'));
    }
}

// One record's body; every read checks its bounds and names the record when it fails.
class Body
{
public:
    Body(quint16 id, QByteArrayView data) : id_(id), data_(data) {}
    qsizetype size() const { return data_.size(); }
    QByteArrayView view() const { return data_; }
    void need(qsizetype end) const
    {
        if (end > data_.size())
            damaged(QStringLiteral("a %1 record is cut short").arg(recordName(id_)));
    }
    quint8 u8(qsizetype at) const { need(at + 1); return static_cast<quint8>(data_[at]); }
    quint16 u16(qsizetype at) const { need(at + 2); return qFromLittleEndian<quint16>(data_.data() + at); }
    quint32 u32(qsizetype at) const { need(at + 4); return qFromLittleEndian<quint32>(data_.data() + at); }
    double f64(qsizetype at) const
    {
        need(at + 8);
        double value = 0;
        std::memcpy(&value, data_.data() + at, 8);
        return qFromLittleEndian(value);
    }
    QByteArrayView bytes(qsizetype at, qsizetype count) const { need(at + count); return data_.sliced(at, count); }
    quint16 id() const { return id_; }

private:
    quint16 id_;
    QByteArrayView data_;
};

struct Record
{
    quint16 id = 0;
    qsizetype offset = 0; // of the header in the stream
    QByteArrayView data;
};

class RecordCursor
{
public:
    RecordCursor(QByteArrayView stream, qsizetype at) : stream_(stream), pos_(at), stop_(stream.size()) {}
    // Records that begin before `stop` are read; the last may reach beyond it.
    RecordCursor(QByteArrayView stream, qsizetype at, qsizetype stop) : stream_(stream), pos_(at), stop_(stop) {}
    // False at the end of the stream, or at the stop.
    bool next(Record &record)
    {
        if (pos_ >= stop_ || pos_ + 4 > stream_.size())
            return false;
        const quint16 id = qFromLittleEndian<quint16>(stream_.data() + pos_);
        const quint16 length = qFromLittleEndian<quint16>(stream_.data() + pos_ + 2);
        if (pos_ + 4 + length > stream_.size())
            damaged(QStringLiteral("the workbook stream ends inside a %1 record").arg(recordName(id)));
        record = {id, pos_, stream_.sliced(pos_ + 4, length)};
        pos_ += 4 + length;
        return true;
    }
    qsizetype position() const { return pos_; }
    // The bodies of the CONTINUE records that follow.
    void continues(std::vector<QByteArrayView> &parts)
    {
        while (pos_ + 4 <= stream_.size() && qFromLittleEndian<quint16>(stream_.data() + pos_) == kContinue) {
            Record more;
            next(more);
            parts.push_back(more.data);
        }
    }

private:
    QByteArrayView stream_;
    qsizetype pos_;
    qsizetype stop_;
};

// A record with its CONTINUE records read as one. Character data split across a boundary
// starts again with an options byte that says whether the rest is one or two bytes a character.
class Segments
{
public:
    Segments(quint16 id, std::vector<QByteArrayView> parts) : id_(id), parts_(std::move(parts)) {}

    bool atEnd()
    {
        skipEmpty();
        return part_ >= parts_.size();
    }
    quint8 u8()
    {
        skipEmpty();
        if (part_ >= parts_.size())
            damaged(QStringLiteral("a %1 record is cut short").arg(recordName(id_)));
        return static_cast<quint8>(parts_[part_][pos_++]);
    }
    quint16 u16() { const quint16 low = u8(); return static_cast<quint16>(low | (u8() << 8)); }
    quint32 u32() { const quint32 low = u16(); return low | (quint32(u16()) << 16); }
    void skip(std::uint64_t count)
    {
        while (count > 0) {
            skipEmpty();
            if (part_ >= parts_.size())
                damaged(QStringLiteral("a %1 record is cut short").arg(recordName(id_)));
            const auto step = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(parts_[part_].size() - pos_));
            pos_ += static_cast<qsizetype>(step);
            count -= step;
        }
    }
    // count characters, one byte each (Latin-1) or two (UTF-16).
    void chars(std::uint32_t count, bool wide, QString &out)
    {
        out.clear();
        out.reserve(static_cast<qsizetype>(std::min<std::uint32_t>(count, 1u << 16)));
        while (count > 0) {
            if (part_ < parts_.size() && pos_ == parts_[part_].size()) {
                ++part_;
                pos_ = 0;
                if (part_ < parts_.size() && !parts_[part_].isEmpty())
                    wide = static_cast<quint8>(parts_[part_][pos_++]) & 1;
                continue;
            }
            if (part_ >= parts_.size())
                damaged(QStringLiteral("a string of a %1 record is cut short").arg(recordName(id_)));
            const QByteArrayView part = parts_[part_];
            const qsizetype width = wide ? 2 : 1;
            const auto take = static_cast<std::uint32_t>(std::min<qsizetype>(count, (part.size() - pos_) / width));
            if (take == 0) // half a character before a boundary
                damaged(QStringLiteral("a string of a %1 record is split inside a character").arg(recordName(id_)));
            if (wide)
                out.append(QStringView(reinterpret_cast<const char16_t *>(part.data() + pos_), take));
            else
                out.append(QLatin1StringView(part.data() + pos_, take));
            pos_ += take * width;
            count -= take;
        }
    }

private:
    // Only between strings and their parts: in characters a boundary means a new options byte.
    void skipEmpty()
    {
        while (part_ < parts_.size() && pos_ == parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
    }

    quint16 id_;
    std::vector<QByteArrayView> parts_;
    std::size_t part_ = 0;
    qsizetype pos_ = 0;
};

// A BIFF8 string: length, options, the characters, then rich-text runs and phonetic data,
// which are skipped.
void readUnicode(Segments &in, bool shortLength, QString &out)
{
    const std::uint32_t count = shortLength ? in.u8() : in.u16();
    const quint8 options = in.u8();
    const std::uint32_t runs = (options & 0x08) ? in.u16() : 0;
    const std::uint32_t phonetic = (options & 0x04) ? in.u32() : 0;
    in.chars(count, options & 0x01, out);
    in.skip(std::uint64_t(runs) * 4);
    in.skip(phonetic);
}

// The Windows and Mac code pages Excel writes, by the names ICU knows them.
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 367: return "US-ASCII";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1200: return "UTF-16LE";
    case 10000: case 10079: case 10010: case 10082: case 32768: return "macintosh"; // Roman and its near variants
    case 10001: return "Shift_JIS";
    case 10006: return "x-mac-greek";
    case 10007: case 10017: return "x-mac-cyrillic";
    case 10029: return "x-mac-centraleurroman";
    case 10081: return "x-mac-turkish";
    case 32769: case 0: return "windows-1252"; // Excel's own "ANSI Latin I"
    case 65001: return "UTF-8";
    default: break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    return "cp" + QByteArray::number(codePage);
}

// Byte strings of BIFF2-7 are in the workbook's code page.
class CodePage
{
public:
    CodePage() { set(1252); }
    void set(int codePage)
    {
        QStringDecoder decoder(codecName(codePage).constData());
        if (!decoder.isValid())
            throw WorkbookFault{QStringLiteral("The workbook's texts are in code page %1, which cannot be read.").arg(codePage)};
        decoder_ = std::move(decoder);
    }
    QString decode(QByteArrayView bytes)
    {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return QString::fromLatin1(bytes);
        decoder_.resetState();
        return decoder_.decode(bytes);
    }

private:
    QStringDecoder decoder_;
};

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QStringLiteral("#N/A");
    }
}

double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 2) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 1) ? value / 100.0 : value;
}

// What one reading of cell records gathers: the sheet, its used range, a formula waiting for
// the STRING record with its text. Pieces read side by side share no cache line: each cell
// written updates the counts.
struct alignas(64) Cells
{
    explicit Cells(const WorkbookLimits &limits) : sheet(limits) {}
    WorkbookSheet sheet;
    std::int64_t maxRow = -1, maxCol = -1;
    bool pending = false;
    std::int64_t pendingRow = 0, pendingCol = 0;
    // A piece read beside others: the workbook's tables are shared and must not change.
    bool piece = false;
};

class BiffReader
{
public:
    BiffReader(QByteArrayView stream, int defaultBiff, const QLocale &locale, const WorkbookLimits &limits)
        : stream_(stream), biff_(defaultBiff), locale_(locale), decimalPoint_(locale.decimalPoint().at(0)),
          limits_(limits), sst_(limits.maxStoredBytes)
    {
    }

    WorkbookSheet read()
    {
        RecordCursor cursor(stream_, 0);
        Record bof;
        if (!cursor.next(bof) || !isBof(bof.id))
            damaged(QStringLiteral("the workbook stream does not begin with a BOF record"));
        const quint16 type = startSubstream(bof);
        Cells cells(limits_);
        if (type == kWorksheet) { // BIFF2-4: the file is the sheet
            readSubstream(cells, cursor);
        } else if (type == kGlobals || type == kWorkspace) {
            readSubstream(cells, cursor);
            readWorksheetAt(cells, firstWorksheet(cursor));
        } else {
            throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};
        }
        cells.sheet.rows = std::max<std::int64_t>(1, cells.maxRow + 1);
        cells.sheet.cols = std::max<std::int64_t>(1, cells.maxCol + 1);
        cells.sheet.finish();
        return std::move(cells.sheet);
    }

private:
    quint16 startSubstream(const Record &record)
    {
        const Body body(record.id, record.data);
        switch (record.id) {
        case kBof2: biff_ = 2; break;
        case kBof3: biff_ = 3; break;
        case kBof4: biff_ = 4; break;
        default: {
            const quint16 version = body.u16(0);
            if (version == 0x0600)
                biff_ = 8;
            else if (version == 0x0500)
                biff_ = 5;
        }
        }
        return body.size() >= 4 ? body.u16(2) : quint16(kWorksheet);
    }

    bool isWorksheetBof(qsizetype offset) const
    {
        if (offset < 0 || offset + 8 > stream_.size())
            return false;
        const char *at = stream_.data() + offset;
        const quint16 id = qFromLittleEndian<quint16>(at);
        const quint16 length = qFromLittleEndian<quint16>(at + 2);
        return isBof(id) && length >= 4 && offset + 4 + length <= stream_.size()
               && qFromLittleEndian<quint16>(at + 6) == kWorksheet;
    }

    // Where the first worksheet begins: by the sheet list in the workbook's order, else the
    // first worksheet substream after the globals.
    qsizetype firstWorksheet(RecordCursor &afterGlobals)
    {
        for (const auto &[offset, type] : sheets_) {
            if (type != 0)
                continue;
            if (isWorksheetBof(offset))
                return offset;
            break; // a sheet list that points elsewhere: the substreams themselves tell
        }
        Record record;
        int depth = 0;
        while (afterGlobals.next(record)) {
            if (isBof(record.id)) {
                if (depth == 0 && isWorksheetBof(record.offset))
                    return record.offset;
                ++depth;
            } else if (record.id == kEof && depth > 0) {
                --depth;
            }
        }
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};
    }

    // A big BIFF8 worksheet is read in pieces side by side: formatting numbers is most of the
    // work. Where a piece begins is guessed, without a pass over the records: a run of records
    // that look like cells. A guess stands only when the piece before ends exactly there, at
    // depth 0 and with no formula waiting for its STRING; else the sheet is read again in one
    // go. The pieces read cells only, and so does the sheet read in one go, whatever the number
    // of threads: the workbook's tables are read-only by then.
    void readWorksheetAt(Cells &cells, qsizetype offset)
    {
        RecordCursor cursor(stream_, offset);
        Record record;
        cursor.next(record); // its version is not read: Excel saving as Excel 95 writes BIFF8 there
        const qsizetype begin = cursor.position();
        if (biff_ < 8 || stream_.size() - begin < kPieceBytes) {
            readSubstream(cells, cursor);
            return;
        }
        for (const int format : xfFormats_)
            isDate(format); // fills the cache the pieces only read
        cells.piece = true;
        const int threads = std::min(4, defaultThreadCount());
        std::vector<qsizetype> bounds{begin};
        const qsizetype step = (stream_.size() - begin) / threads;
        for (int i = 1; i < threads; ++i) {
            const qsizetype at = cellRunFrom(std::max(bounds.back() + 1, begin + step * i));
            if (at < 0)
                break;
            bounds.push_back(at);
        }
        bounds.push_back(stream_.size());
        if (bounds.size() == 2) {
            readSubstream(cells, cursor);
            return;
        }

        const std::size_t count = bounds.size() - 1;
        std::vector<Cells> pieces;
        pieces.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            pieces.emplace_back(limits_);
            pieces.back().piece = true;
        }
        std::vector<SubstreamEnd> ends(count);
        std::vector<std::exception_ptr> errors(count);
        // Each piece keeps its own error: which one stands is decided in stream order below.
        parallelFor(count, static_cast<int>(count), [&](std::size_t i) {
            try {
                RecordCursor piece(stream_, bounds[i], bounds[i + 1]);
                ends[i] = readSubstream(pieces[i], piece);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });

        // In stream order, as reading in one go would meet them: the first error stands, the
        // pieces after the worksheet's EOF are not the sheet's.
        std::size_t used = 0;
        for (; used < count; ++used) {
            if (errors[used])
                std::rethrow_exception(errors[used]);
            if (ends[used].atEof)
                break;
            if (used + 1 < count
                && (ends[used].position != bounds[used + 1] || ends[used].nested != 0 || pieces[used].pending)) {
                pieces.clear();
                RecordCursor whole(stream_, begin);
                readSubstream(cells, whole);
                return;
            }
        }
        for (std::size_t i = 0; i < std::min(used + 1, count); ++i) {
            cells.sheet.absorb(std::move(pieces[i].sheet));
            cells.maxRow = std::max(cells.maxRow, pieces[i].maxRow);
            cells.maxCol = std::max(cells.maxCol, pieces[i].maxCol);
        }
    }

    static constexpr qsizetype kPieceBytes = qsizetype(1) << 20;

    // The first offset from `from` on, within a window, where a run of records begins that
    // look like a worksheet's cells; -1 when there is none.
    qsizetype cellRunFrom(qsizetype from) const
    {
        constexpr qsizetype kWindow = 1 << 16;
        constexpr int kRun = 16;
        const qsizetype last = std::min(from + kWindow, stream_.size() - 4);
        for (qsizetype at = from; at < last; ++at) {
            qsizetype pos = at;
            int run = 0;
            for (; run < kRun && pos + 4 <= stream_.size(); ++run) {
                const quint16 id = qFromLittleEndian<quint16>(stream_.data() + pos);
                const quint16 length = qFromLittleEndian<quint16>(stream_.data() + pos + 2);
                if (!looksLikeCell(id, length) || (run == 0 && !startsCell(id)))
                    break;
                pos += 4 + length;
            }
            if (run == kRun && pos <= stream_.size())
                return at;
        }
        return -1;
    }

    // Whether a record of this identifier and length is a plausible cell (or row) record.
    static bool looksLikeCell(quint16 id, quint16 length)
    {
        switch (id) {
        case kNumber: return length == 14;
        case kRk: case kLabelSst: return length == 10;
        case kBlank: return length == 6;
        case kBoolErr: return length == 8;
        case 0x0208: return length == 16; // ROW
        case kMulRk: return length >= 12 && (length - 6) % 6 == 0;
        case kMulBlank: return length >= 8 && length % 2 == 0;
        case kFormula: return length >= 20;
        case kLabel: case kRString: return length >= 8;
        case kString: return length >= 3;
        case 0x00D7: return length >= 4 && length % 2 == 0; // DBCELL
        case 0x04BC: case 0x0221: case 0x0236: case kContinue: return true; // SHRFMLA, ARRAY, TABLE
        default: return false;
        }
    }

    static bool startsCell(quint16 id)
    {
        switch (id) {
        case kNumber: case kRk: case kMulRk: case kLabelSst: case kLabel: case kBlank: case kMulBlank:
        case kBoolErr: case kFormula: case 0x0208: // ROW
            return true;
        default:
            return false;
        }
    }

    struct SubstreamEnd
    {
        bool atEof = false; // else the stream or the piece ended first
        int nested = 0;     // substreams open inside at that point
        qsizetype position = 0;
    };

    // Up to the substream's EOF, or the end of the stream (or piece); embedded charts and other
    // substreams inside are skipped whole.
    SubstreamEnd readSubstream(Cells &cells, RecordCursor &cursor)
    {
        Record record;
        int nested = 0;
        for (std::uint32_t records = 0; cursor.next(record); ++records) {
            if (limits_.control && (records & 0xFFFF) == 0)
                tellProgress(cells, cursor);
            if (isBof(record.id)) {
                ++nested;
                continue;
            }
            if (record.id == kEof) {
                if (nested == 0)
                    return {true, 0, cursor.position()};
                --nested;
                continue;
            }
            if (nested == 0)
                handle(cells, record, cursor);
        }
        return {false, nested, cursor.position()};
    }

    // Bytes of the stream read; the pieces of a big sheet only watch Cancel, as they would
    // report out of order.
    void tellProgress(const Cells &cells, const RecordCursor &cursor) const
    {
        limits_.control->throwIfCancelled();
        if (cells.piece || stream_.isEmpty())
            return;
        limits_.control->report(cursor.position(), stream_.size());
    }

    void handle(Cells &cells, const Record &record, RecordCursor &cursor)
    {
        const Body body(record.id, record.data);
        if (cells.piece) { // tables in a worksheet are out of place: they are not read there
            handleCell(cells, body, cursor);
            return;
        }
        switch (record.id) {
        case kFilePass:
            throw WorkbookFault{QStringLiteral("The workbook is protected by a password.")};
        case kCodePage:
            if (biff_ < 8)
                codePage_.set(body.u16(0));
            break;
        case kDateMode:
            date1904_ = body.u16(0) != 0;
            break;
        case kFormat2:
        case kFormat:
            readFormat(body, cursor);
            break;
        case kXf3:
        case kXf4:
            xfFormats_.push_back(body.u8(1));
            break;
        case kXf5:
            xfFormats_.push_back(body.u16(2));
            break;
        case kBoundSheet:
            sheets_.emplace_back(body.u32(0), body.u8(5));
            break;
        case kSst:
            readSst(body, cursor);
            break;
        default:
            handleCell(cells, body, cursor);
        }
    }

    void readFormat(const Body &body, RecordCursor &cursor)
    {
        int index = static_cast<int>(formats_.size());
        QString code;
        if (biff_ >= 8) {
            index = body.u16(0);
            std::vector<QByteArrayView> parts{body.view().sliced(2)};
            cursor.continues(parts);
            Segments in(body.id(), std::move(parts));
            readUnicode(in, false, code);
        } else if (biff_ >= 5) {
            index = body.u16(0);
            code = byteString(body, 2, 1);
        } else if (biff_ == 4) {
            code = byteString(body, 2, 1);
        } else {
            code = byteString(body, 0, 1);
        }
        formats_.insert(index, code);
        dateFormats_.assign(dateFormats_.size(), kUnknown);
    }

    void readSst(const Body &body, RecordCursor &cursor)
    {
        std::vector<QByteArrayView> parts{body.view()};
        cursor.continues(parts);
        Segments in(kSst, std::move(parts));
        in.skip(4);
        const quint32 unique = in.u32();
        QString text;
        for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
            readUnicode(in, false, text);
            sst_.append(text);
        }
    }

    // A string of `lengthBytes` length and code-page bytes at `at`.
    QString byteString(const Body &body, qsizetype at, int lengthBytes)
    {
        const qsizetype length = lengthBytes == 1 ? body.u8(at) : body.u16(at);
        return codePage_.decode(body.bytes(at + lengthBytes, length));
    }

    // The text of a string record body at `at`: BIFF8 as Unicode (CONTINUE records may follow),
    // earlier versions in the code page.
    QString stringAt(const Body &body, qsizetype at, int lengthBytes, RecordCursor &cursor)
    {
        if (biff_ < 8)
            return byteString(body, at, lengthBytes);
        body.need(at);
        std::vector<QByteArrayView> parts{body.view().sliced(at)};
        cursor.continues(parts);
        Segments in(body.id(), std::move(parts));
        QString text;
        readUnicode(in, lengthBytes == 1, text);
        return text;
    }

    bool isDate(int format)
    {
        if (format < 0)
            return false;
        // Looked up for every number: a table by format index, not a hash.
        if (static_cast<std::size_t>(format) >= dateFormats_.size())
            dateFormats_.resize(static_cast<std::size_t>(format) + 1, kUnknown);
        const signed char known = dateFormats_[static_cast<std::size_t>(format)];
        if (known != kUnknown)
            return known != 0;
        const auto code = formats_.constFind(format);
        // BIFF5+ leave Excel's built-in formats out; BIFF2-4 number every format they list.
        const bool date = code != formats_.cend() ? CellText::isDateFormat(format, *code)
                                                  : biff_ >= 5 && CellText::isDateFormat(format, {});
        dateFormats_[static_cast<std::size_t>(format)] = date ? 1 : 0;
        return date;
    }

    // The number format of a cell: BIFF2 carries it in the cell, later versions in its XF.
    int formatOf(const Body &body)
    {
        if (biff_ == 2)
            return body.u8(5) & 0x3F;
        return formatOfXf(body.u16(4));
    }
    int formatOfXf(quint16 xf) const { return xf < xfFormats_.size() ? xfFormats_[xf] : -1; }
    // Where a cell's value begins: BIFF2 has three attribute bytes, later versions an XF index.
    qsizetype valueAt() const { return biff_ == 2 ? 7 : 6; }

    void use(Cells &cells, std::int64_t row, std::int64_t col)
    {
        if (col >= kExcelMaxCols)
            throw beyondExcelLimits();
        cells.maxRow = std::max(cells.maxRow, row);
        cells.maxCol = std::max(cells.maxCol, col);
    }
    void put(Cells &cells, std::int64_t row, std::int64_t col, QStringView text)
    {
        use(cells, row, col);
        cells.pending = false;
        cells.sheet.setCell(col, row, text);
    }
    void putNumber(Cells &cells, std::int64_t row, std::int64_t col, int format, double value)
    {
        if (!std::isfinite(value)) {
            put(cells, row, col, u"#NUM!");
            return;
        }
        if (isDate(format)) {
            const QString text = CellText::serialDateText(value, date1904_, locale_);
            if (!text.isNull()) {
                put(cells, row, col, text);
                return;
            }
        }
        char16_t text[NumberText::kGeneralChars];
        put(cells, row, col, QStringView(text, NumberText::writeGeneral(value, decimalPoint_, text)));
    }

    void handleCell(Cells &cells, const Body &body, RecordCursor &cursor)
    {
        const bool biff2 = biff_ == 2;
        switch (body.id()) {
        case kBlank2: case kInteger2: case kNumber2: case kLabel2: case kBoolErr2: case kString2:
            if (!biff2) // these numbers mean other records, or none, after BIFF2
                return;
            break;
        default:
            break;
        }
        switch (body.id()) {
        case kString:
        case kString2: {
            const QString text = stringAt(body, 0, body.id() == kString2 ? 1 : 2, cursor);
            if (cells.pending)
                put(cells, cells.pendingRow, cells.pendingCol, text);
            return;
        }
        case kContinue:
            return;
        case kNumber:
        case kNumber2:
            putNumber(cells, body.u16(0), body.u16(2), formatOf(body), body.f64(valueAt()));
            return;
        case kInteger2:
            putNumber(cells, body.u16(0), body.u16(2), formatOf(body), body.u16(7));
            return;
        case kRk:
            putNumber(cells, body.u16(0), body.u16(2), formatOf(body), rkValue(body.u32(6)));
            return;
        case kMulRk: {
            const quint16 row = body.u16(0);
            const quint16 first = body.u16(2);
            const qsizetype count = (body.size() - 6) / 6;
            for (qsizetype i = 0; i < count; ++i)
                putNumber(cells, row, first + i, formatOfXf(body.u16(4 + 6 * i)), rkValue(body.u32(6 + 6 * i)));
            return;
        }
        case kBlank:
        case kBlank2:
            use(cells, body.u16(0), body.u16(2));
            return;
        case kMulBlank: {
            const qsizetype count = (body.size() - 6) / 2;
            if (count > 0)
                use(cells, body.u16(0), body.u16(2) + count - 1);
            return;
        }
        case kLabel2:
            put(cells, body.u16(0), body.u16(2), byteString(body, 7, 1));
            return;
        case kLabel:
        case kRString:
            put(cells, body.u16(0), body.u16(2), stringAt(body, 6, 2, cursor));
            return;
        case kLabelSst: {
            const quint32 index = body.u32(6);
            if (index >= sst_.size())
                damaged(QStringLiteral("a cell refers to shared string %1 of %2").arg(index).arg(sst_.size()));
            put(cells, body.u16(0), body.u16(2), sst_.at(index));
            return;
        }
        case kBoolErr:
        case kBoolErr2: {
            const quint8 value = body.u8(valueAt());
            const bool error = body.u8(valueAt() + 1) != 0;
            put(cells, body.u16(0), body.u16(2), error ? errorText(value) : value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            return;
        }
        case kFormula:
        case kFormula3:
        case kFormula4:
            formulaResult(cells, body);
            return;
        default:
            return;
        }
    }

    // A formula's cached result: a number, or a marked kind whose string follows in STRING.
    void formulaResult(Cells &cells, const Body &body)
    {
        const quint16 row = body.u16(0);
        const quint16 col = body.u16(2);
        const qsizetype at = valueAt();
        body.need(at + 8);
        if (body.u16(at + 6) != 0xFFFF) {
            putNumber(cells, row, col, formatOf(body), body.f64(at));
            return;
        }
        switch (body.u8(at)) {
        case 0: // the text comes in the STRING record after this one
            use(cells, row, col);
            cells.pending = true;
            cells.pendingRow = row;
            cells.pendingCol = col;
            break;
        case 1:
            put(cells, row, col, body.u8(at + 2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case 2:
            put(cells, row, col, errorText(body.u8(at + 2)));
            break;
        default: // an empty text
            use(cells, row, col);
            break;
        }
    }

    QByteArrayView stream_;
    int biff_;
    const QLocale &locale_;
    const QChar decimalPoint_;
    const WorkbookLimits limits_;
    StringPool sst_;
    CodePage codePage_;
    bool date1904_ = false;
    QHash<int, QString> formats_;
    static constexpr signed char kUnknown = -1;
    std::vector<signed char> dateFormats_; // by format index: 1 date, 0 not, kUnknown not looked at yet
    std::vector<int> xfFormats_;
    std::vector<std::pair<qsizetype, int>> sheets_; // BOF offset and type, in the workbook's order
};

} // namespace

namespace Xls {

bool isBareBiff(QByteArrayView bytes)
{
    if (bytes.size() < 8)
        return false;
    const quint16 id = qFromLittleEndian<quint16>(bytes.data());
    const quint16 length = qFromLittleEndian<quint16>(bytes.data() + 2);
    const quint16 type = qFromLittleEndian<quint16>(bytes.data() + 6);
    return isBof(id) && length >= 4 && length <= 20 && (type == kGlobals || type == kWorksheet || type == 0x0020 || type == 0x0040 || type == kWorkspace);
}

WorkbookSheet readStream(QByteArrayView stream, int defaultBiff, const QLocale &locale, const WorkbookLimits &limits)
{
    return BiffReader(stream, defaultBiff, locale, limits).read();
}

} // namespace Xls

WorkbookSheet readXlsFirstWorksheet(const QByteArray &file, const QLocale &locale, const WorkbookLimits &limits)
{
    if (Xls::isBareBiff(file))
        return Xls::readStream(file, 5, locale, limits);
    const CompoundFile container(file);
    if (container.hasStream(u"EncryptionInfo") || container.hasStream(u"EncryptedPackage"))
        throw WorkbookFault{QStringLiteral("The workbook is protected by a password.")};
    const bool biff8 = container.hasStream(u"Workbook");
    if (!biff8 && !container.hasStream(u"Book"))
        throw WorkbookFault{QStringLiteral("The file holds no Excel workbook.")};
    const CompoundFile::Stream stream = container.stream(biff8 ? u"Workbook" : u"Book");
    return Xls::readStream(stream.bytes(), biff8 ? 8 : 5, locale, limits);
}
