#pragma once
// One column of the data base: a 64-bit code per cell in runs of consecutive rows, and one
// buffer for the texts the codes cannot hold.
//
// A plain decimal that its own digits give back exactly ("-12.50", "0,25", "7": an optional
// minus, no superfluous leading zero, at most 15 decimals and a mantissa below 2^53) is held
// in its code; so is a text that is the shortest one reading back as its double, as numpy and
// pandas write doubles ("0.30000000000000004", "1.2345678901234568e-05"): the code holds the
// double, and the text is made from it again. Every other text ("+3", "1e5", " 7 ", names) is
// kept as UTF-8 bytes in the text buffer, the code telling where. Code 0 is the empty cell. A
// QString is made only when a cell is read, so a column of a million values costs 8 MB.
//
// A double read from a binary file is held in a number code, whatever its digits: its text is
// the shortest that reads back as it written as the program writes numbers, with the user's
// separator and "E" exponents ("0,1", "-3.0517578125E-5"), which a round-trip code cannot say.

#include "core/data/PodBuffer.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class CellColumn
{
public:
    using Code = std::uint64_t;
    using TextBuffer = PodBuffer<char>;

    // The code of a cell text given as UTF-8; texts that are not plain decimals are appended
    // to texts, the code naming their place there.
    static Code encode(std::string_view utf8, TextBuffer &texts);
    // Reads a field from p that ends at the delimiter, CR, LF or end: sets code to the field's
    // code when it is a plain decimal (0 when it is not) and returns where the reading stopped,
    // the field's end when it is one. Splitting and encoding a table of numbers in one pass.
    static const char *scanDecimal(const char *p, const char *end, char delimiter, Code &code);
    // The code of a text that a code holds alone, without a text buffer (a plain decimal or a
    // shortest round trip); 0 for every other text.
    static Code encodeNumber(std::string_view text);

    // A column of rows 0 .. rows - 1 whose codes the caller writes in place (any thread,
    // disjoint rows), then hands over the texts those codes name with adoptTexts.
    static CellColumn withRows(std::int64_t rows);
    Code *codes() { return runs_.empty() ? nullptr : runs_.front().codes.data(); }
    // Texts encoded for rows firstRow .. firstRow + rows - 1 into their own buffer, which is
    // taken over when the column holds no texts yet (no copy of a text of megabytes).
    void adoptTexts(TextBuffer &&texts, std::int64_t firstRow, std::int64_t rows);
    // Of a column made withRows: the doubles as cells of rows firstRow .. firstRow + count - 1,
    // each exactly (its text the shortest that reads back as it, with the given separator), NaN
    // as the empty cell. The few beyond 2^-127 .. 2^127 become texts in texts, for adoptTexts.
    void writeNumbers(std::int64_t firstRow, const double *values, std::size_t count, char decimalPoint,
                      TextBuffer &texts);
    // The same for doubles a reader wrote straight into codes() (their bytes, rows firstRow ..
    // firstRow + count - 1): each becomes its cell in place, so the doubles need no room of their own.
    void numbersInPlace(std::int64_t firstRow, std::size_t count, char decimalPoint, TextBuffer &texts);
    // Of a column made withRows: rows 0 .. rows - 1, the codes of those it had kept, the others
    // for the caller to write.
    void resizeRows(std::int64_t rows);

    // The text of a code that encode() made into texts.
    static QString decode(Code code, const TextBuffer &texts);
    // Codes made into a text buffer that is then appended behind `by` bytes of another one:
    // their texts' places move along.
    static void moveTexts(Code *codes, std::size_t count, std::uint64_t by);
    // A column of the cells of strictly ascending rows whose codes encode() made into texts,
    // which the column takes over; stored in runs as set() would store them.
    static CellColumn fromCodes(const std::int32_t *rows, const Code *codes, std::size_t count, TextBuffer &&texts);

    // One past the last stored row; rows between runs read as empty.
    std::int64_t storedRows() const;
    bool holds(std::int64_t row) const { return code(row) != 0; }
    QString text(std::int64_t row) const;
    // At most maxChars characters of the cell; cut is set when the text is longer.
    QString head(std::int64_t row, qsizetype maxChars, bool *cut) const;
    // The value of a plain decimal, round-trip or number cell; nullopt for every other cell.
    std::optional<double> plainNumber(std::int64_t row) const;
    // The values of the plain decimal and round-trip cells from row `first` on, at most count of
    // them, into out, up to the first cell that is neither; returns how many were written. Each value is
    // plainNumber's.
    std::int64_t plainNumbers(std::int64_t first, std::int64_t count, double *out) const;

    // Writing the empty text where nothing is stored changes nothing.
    void set(std::int64_t row, QStringView text);
    // Empties rows 0 .. rows - 1.
    void emptyRows(std::int64_t rows);

    // Every row of the runs, the empty ones too, in row order; for copying cells over another
    // column's.
    void forEachStored(const std::function<void(std::int64_t row, const QString &text)> &visit) const;

private:
    struct Run
    {
        std::int64_t first = 0;
        PodBuffer<Code> codes;
        std::int64_t end() const { return first + static_cast<std::int64_t>(codes.size()); }
    };

    Code code(std::int64_t row) const;
    // The run holding the row or, when none does, the last one before it; -1 when none.
    std::ptrdiff_t runAtOrBefore(std::int64_t row) const;
    void store(std::int64_t row, Code code);
    // Appends the code at a row past the run's end when the gap is small; false when it is not.
    static bool extendRun(Run &run, std::int64_t row, Code code);
    void mergeWithNext(std::size_t run);
    std::string_view textOf(Code code) const;
    QString textOfCode(Code code) const;
    void forget(Code old);
    void compactIfWasteful();

    std::vector<Run> runs_;
    TextBuffer texts_;
    std::size_t garbage_ = 0; // bytes of texts no code names any more
};
