// MATLAB .mat files (v4, v5 and v7.3) on matio: numeric vectors become a column each, numeric
// matrices a column per matrix column ("x(:,2)"); other classes are listed as not supported.

#include "core/data/signals/SignalReaders.h"

#include <matio.h>

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <complex>
#include <memory>
#include <mutex>

namespace {

struct MatFile
{
    mat_t *file = nullptr;
    ~MatFile()
    {
        if (file)
            Mat_Close(file);
    }
};

struct VariableDeleter
{
    void operator()(matvar_t *variable) const { Mat_VarFree(variable); }
};
using Variable = std::unique_ptr<matvar_t, VariableDeleter>;

// matio's error log is global; its reads of one file are not shared between threads here.
std::mutex &matioLock()
{
    static std::mutex lock;
    return lock;
}

void openMat(const QString &path, MatFile &mat)
{
    const QByteArray name = QFile::encodeName(path);
    mat.file = Mat_Open(name.constData(), MAT_ACC_RDONLY);
    if (!mat.file)
        signalFileFault(path, signalFormatName(SignalFormat::Matlab), QStringLiteral("matio cannot open it."));
}

// matio allocates (and for v4 clears) what a header declares before it reads it: a name of a
// gigabyte, values of a negative size taken as a huge one. A few bytes could take gigabytes, so a
// header the file cannot hold is refused before matio sees it.
//
// A v4 file is a run of records, each a header of five 32-bit integers in the file's byte order
// (type, rows, columns, imaginary flag, name length), the name and the values.
void refuseImpossibleV4Headers(const QString &path, QFile &file)
{
    const qint64 size = file.size();
    qint64 at = 0;
    while (size - at >= 20) {
        file.seek(at);
        const QByteArray header = file.read(20);
        std::uint32_t field[5];
        std::memcpy(field, header.constData(), sizeof field);
        const auto valid = [](std::uint32_t type) { return type <= 4052; };
        if (!valid(field[0])) {
            for (std::uint32_t &f : field)
                f = qbswap(f);
            if (!valid(field[0]))
                return; // not a v4 header: matio refuses it
        }
        // The type's third digit: double, single, int32, int16, uint16, uint8.
        constexpr int kBytes[] = {8, 4, 4, 2, 2, 1};
        const std::uint32_t precision = (field[0] / 10) % 10;
        const std::int64_t rows = std::int32_t(field[1]);
        const std::int64_t cols = std::int32_t(field[2]);
        const std::int64_t nameLength = std::int32_t(field[4]);
        if (precision > 5 || nameLength < 1)
            return; // matio refuses it
        if (rows < 0 || cols < 0)
            signalFileFault(path, signalFormatName(SignalFormat::Matlab),
                            QStringLiteral("the variable at byte %1 has %2 × %3 values.").arg(at).arg(rows).arg(cols));
        const qint64 rest = size - at - 20;
        if (nameLength > rest)
            signalFileFault(path, signalFormatName(SignalFormat::Matlab),
                            QStringLiteral("the variable at byte %1 gives its name %2 bytes, more than the %3 that follow.")
                                .arg(at)
                                .arg(nameLength)
                                .arg(rest));
        const long double values = (long double)rows * cols * (field[3] ? 2 : 1) * kBytes[precision];
        if (values > (long double)(rest - nameLength))
            signalFileFault(path, signalFormatName(SignalFormat::Matlab),
                            QStringLiteral("the variable at byte %1 declares %2 bytes of values, more than the %3 that "
                                           "follow its name.")
                                .arg(at)
                                .arg(double(values), 0, 'f', 0)
                                .arg(rest - nameLength));
        at += 20 + nameLength + qint64(values);
    }
}

// A v5 file is a 128-byte header, then elements, each a tag of two 32-bit integers (type, size in
// bytes) and its data; a matrix holds its flags, dimensions and name as elements of its own. A
// small element keeps its size in the type's upper half and its data in the tag's second word.
void refuseImpossibleV5Tags(const QString &path, QFile &file, bool swapped)
{
    const qint64 size = file.size();
    const auto tagAt = [&](qint64 at, std::uint32_t &type, std::uint32_t &bytes) {
        file.seek(at);
        const QByteArray tag = file.read(8);
        std::memcpy(&type, tag.constData(), 4);
        std::memcpy(&bytes, tag.constData() + 4, 4);
        if (swapped) {
            type = qbswap(type);
            bytes = qbswap(bytes);
        }
    };
    const auto refuse = [&](qint64 at, std::uint32_t bytes, qint64 room) {
        signalFileFault(path, signalFormatName(SignalFormat::Matlab),
                        QStringLiteral("the element at byte %1 declares %2 bytes, more than the %3 it has room for.")
                            .arg(at)
                            .arg(bytes)
                            .arg(room));
    };
    constexpr std::uint32_t kMatrix = 14;
    qint64 at = 128;
    while (size - at >= 8) {
        std::uint32_t type = 0, bytes = 0;
        tagAt(at, type, bytes);
        if (type >> 16) {
            at += 8;
            continue;
        }
        const qint64 end = at + 8 + qint64(bytes);
        if (end > size)
            refuse(at, bytes, size - at - 8);
        if (type == kMatrix) {
            // Its flags, dimensions and name: what matio reads to list the variable.
            qint64 inner = at + 8;
            for (int element = 0; element < 3 && end - inner >= 8; ++element) {
                std::uint32_t innerType = 0, innerBytes = 0;
                tagAt(inner, innerType, innerBytes);
                if (innerType >> 16) {
                    inner += 8;
                    continue;
                }
                if (qint64(innerBytes) > end - inner - 8)
                    refuse(inner, innerBytes, end - inner - 8);
                inner += 8 + ((qint64(innerBytes) + 7) / 8) * 8;
            }
        }
        at = end;
    }
}

void refuseImpossibleHeaders(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.peek(128);
    if (head.size() == 128 && (head.mid(126, 2) == "IM" || head.mid(126, 2) == "MI")) {
        // The version is 0x0100 for v5; v7.3 (0x0200) is HDF5 after the header, read by the HDF5 library.
        const bool swapped = head.mid(126, 2) == "MI";
        const std::uint16_t version = std::uint16_t(std::uint8_t(head[swapped ? 125 : 124]))
                                      | std::uint16_t(std::uint8_t(head[swapped ? 124 : 125])) << 8;
        if (version == 0x0100)
            refuseImpossibleV5Tags(path, file, swapped);
        return;
    }
    if (!head.startsWith("MATLAB"))
        refuseImpossibleV4Headers(path, file);
}

SignalFact className(matio_classes type)
{
    using Code = SignalFact::Code;
    switch (type) {
    case MAT_C_CELL: return {Code::CellArray, {}, {}, {}};
    case MAT_C_STRUCT: return {Code::Structure, {}, {}, {}};
    case MAT_C_OBJECT: return {Code::Object, {}, {}, {}};
    case MAT_C_CHAR: return {Code::Text, {}, {}, {}};
    case MAT_C_SPARSE: return {Code::SparseMatrix, {}, {}, {}};
    case MAT_C_FUNCTION: return {Code::FunctionHandle, {}, {}, {}};
    case MAT_C_OPAQUE: return {Code::OpaqueObject, {}, {}, {}};
    case MAT_C_EMPTY: return {Code::EmptyArray, {}, {}, {}};
    default: return {Code::NumericArray, {}, {}, {}};
    }
}

bool numeric(matio_classes type)
{
    return type >= MAT_C_DOUBLE && type <= MAT_C_UINT64;
}

std::int64_t elementCount(const matvar_t &variable)
{
    std::int64_t count = 1;
    for (int d = 0; d < variable.rank; ++d) {
        if (variable.dims[d] > std::size_t(std::numeric_limits<std::int64_t>::max() / std::max<std::int64_t>(count, 1)))
            return -1;
        count *= std::int64_t(variable.dims[d]);
    }
    return count;
}

QString dimensionsText(const matvar_t &variable)
{
    QStringList dims;
    for (int d = 0; d < variable.rank; ++d)
        dims << QString::number(qulonglong(variable.dims[d]));
    return dims.join(QChar(0x00D7));
}

// Why a variable cannot be a column, or an empty fact when it can.
SignalFact whyNotColumns(const matvar_t &variable)
{
    using Code = SignalFact::Code;
    if (!numeric(variable.class_type))
        return {Code::NotSupported, {}, {}, {className(variable.class_type)}};
    if (variable.isComplex)
        return {Code::ComplexNotSupported, {}, {}, {}};
    if (variable.rank > 2 && elementCount(variable) != std::int64_t(variable.dims[0]) * std::int64_t(variable.dims[1]))
        return {Code::DimensionsNotSupported, {double(variable.rank)}, {}, {}};
    if (elementCount(variable) == 0)
        return {Code::Empty, {}, {}, {}};
    return {};
}

template<class T>
void copyAs(const void *data, std::int64_t count, double *out)
{
    const T *values = static_cast<const T *>(data);
    for (std::int64_t i = 0; i < count; ++i)
        out[i] = static_cast<double>(values[i]);
}

void toDoubles(const matvar_t &variable, std::int64_t count, double *out)
{
    switch (variable.data_type) {
    case MAT_T_DOUBLE: copyAs<double>(variable.data, count, out); break;
    case MAT_T_SINGLE: copyAs<float>(variable.data, count, out); break;
    case MAT_T_INT8: copyAs<std::int8_t>(variable.data, count, out); break;
    case MAT_T_UINT8: copyAs<std::uint8_t>(variable.data, count, out); break;
    case MAT_T_INT16: copyAs<std::int16_t>(variable.data, count, out); break;
    case MAT_T_UINT16: copyAs<std::uint16_t>(variable.data, count, out); break;
    case MAT_T_INT32: copyAs<std::int32_t>(variable.data, count, out); break;
    case MAT_T_UINT32: copyAs<std::uint32_t>(variable.data, count, out); break;
    case MAT_T_INT64: copyAs<std::int64_t>(variable.data, count, out); break;
    case MAT_T_UINT64: copyAs<std::uint64_t>(variable.data, count, out); break;
    default: std::fill(out, out + count, 0.0 / 0.0); break;
    }
}

} // namespace

namespace MatlabFile {

SignalFileContents describe(const QString &path)
{
    std::lock_guard guard(matioLock());
    refuseImpossibleHeaders(path);
    MatFile mat;
    openMat(path, mat);
    SignalFileContents contents;
    contents.format = SignalFormat::Matlab;
    while (Variable variable{Mat_VarReadNextInfo(mat.file)}) {
        SignalChoice choice;
        choice.id = QString::fromUtf8(variable->name ? variable->name : "");
        // MATLAB keeps a function handle's workspace in a variable without a name, and matio gives
        // no name for names it cannot decode: neither can be asked for by name.
        choice.why = choice.id.isEmpty() ? SignalFact{SignalFact::Code::Unnamed, {}, {}, {}} : whyNotColumns(*variable);
        choice.readable = choice.why.isEmpty();
        choice.values = std::max<std::int64_t>(0, elementCount(*variable));
        choice.label = {SignalFact::Code::Variable, {}, {choice.id, dimensionsText(*variable)}, {className(variable->class_type)}};
        choice.chosen = choice.readable;
        contents.choices.push_back(choice);
    }
    if (contents.choices.empty())
        signalFileFault(path, signalFormatName(SignalFormat::Matlab), QStringLiteral("it holds no variables."));
    return contents;
}

SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control)
{
    const SignalFileContents contents = describe(path);
    std::lock_guard guard(matioLock());
    MatFile mat;
    openMat(path, mat);
    const auto readVariable = [&](const SignalChoice &choice, SignalTable &table) {
        const QByteArray name = choice.id.toUtf8();
        Variable variable{Mat_VarRead(mat.file, name.constData())};
        if (!variable || !variable->data)
            signalFileFault(path, signalFormatName(SignalFormat::Matlab),
                            QStringLiteral("the values of \"%1\" cannot be read.").arg(choice.id));
        const std::int64_t count = elementCount(*variable);
        const std::int64_t rows = variable->rank >= 1 ? std::int64_t(variable->dims[0]) : count;
        const std::int64_t cols = rows > 0 ? count / rows : 0;
        SignalValues all(static_cast<std::size_t>(count));
        toDoubles(*variable, count, all.data());
        if (rows == 1 || cols == 1) {
            table.columns.push_back({choice.id, std::move(all)});
            return;
        }
        // Stored column by column, as MATLAB keeps matrices.
        for (std::int64_t c = 0; c < cols; ++c) {
            SignalValues values(static_cast<std::size_t>(rows));
            std::copy_n(all.data() + c * rows, rows, values.data());
            table.columns.push_back({QStringLiteral("%1(:,%2)").arg(choice.id).arg(c + 1), std::move(values)});
        }
    };
    return readChosenParts(path, contents, chosen, control, readVariable,
                           QStringLiteral("none of its variables is a numeric vector or matrix."));
}

} // namespace MatlabFile
