// HDF5 files on the HDF5 library: numeric datasets of one or two dimensions become columns (a
// column per index of the second dimension), compound datasets a column per numeric field; the
// library converts every number type to double and undoes chunking and compression.

#include "core/base/ParallelFor.h"
#include "core/data/signals/SignalReaders.h"

#include <hdf5.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Debian's HDF5 is built without thread safety.
std::mutex &hdf5Lock()
{
    // One mutex for the whole process, made on first use. describe and read each hold it for as
    // long as they have a file open. It is not recursive, so code that runs under it must not call
    // either of them.
    static std::mutex lock;
    return lock;
}

// Closes an HDF5 identifier of any kind.
struct Id
{
    // A negative value means no identifier: HDF5 returns one on failure, so a failed call can be
    // wrapped directly and tested with valid().
    hid_t id = H5I_INVALID_HID;
    herr_t (*close)(hid_t) = nullptr;
    Id(hid_t value, herr_t (*closer)(hid_t)) : id(value), close(closer) {}
    ~Id()
    {
        if (id >= 0 && close)
            close(id);
    }
    // A copy would close the same identifier a second time.
    Id(const Id &) = delete;
    Id &operator=(const Id &) = delete;
    bool valid() const { return id >= 0; }
};

// Stops the library from printing its error stack to stderr. Failures are noticed here by return
// values instead.
void quietLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); });
}

// Callers wrap the result in an Id and use it without testing it, so they rely on signalFileFault
// not returning.
hid_t openFile(const QString &path)
{
    quietLibrary();
    const QByteArray name = QFile::encodeName(path);
    const hid_t file = H5Fopen(name.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0)
        signalFileFault(path, signalFormatName(SignalFormat::Hdf5), QStringLiteral("the HDF5 library cannot open it."));
    return file;
}

// Enumerations, strings, references and bit fields are classes of their own in HDF5, so they count
// as not numeric even when integers lie beneath them.
bool numericClass(H5T_class_t type)
{
    return type == H5T_INTEGER || type == H5T_FLOAT;
}

// What shapeOf finds out about a dataset. An empty why means that readDataset can turn it into
// columns.
struct DatasetShape
{
    std::vector<hsize_t> dims;
    H5T_class_t typeClass = H5T_NO_CLASS;
    QStringList fields; // numeric fields of a compound type
    SignalFact why;     // why it is not readable
    // Elements times numeric fields, or -1 when the product does not fit.
    std::int64_t values = 0;
};

// Used for the listing and again before reading, so both judge a dataset alike. A 1000×3 dataset
// gives dims {1000, 3} and values 3000; a compound one of 1000 rows with two numeric fields gives
// values 2000.
DatasetShape shapeOf(hid_t dataset)
{
    DatasetShape shape;
    Id space(H5Dget_space(dataset), H5Sclose);
    Id type(H5Dget_type(dataset), H5Tclose);
    const int rank = space.valid() ? H5Sget_simple_extent_ndims(space.id) : -1;
    if (rank < 0 || !type.valid()) {
        shape.why = {SignalFact::Code::ShapeUnreadable, {}, {}, {}};
        return shape;
    }
    shape.dims.resize(std::size_t(rank));
    if (rank > 0)
        H5Sget_simple_extent_dims(space.id, shape.dims.data(), nullptr);
    shape.typeClass = H5Tget_class(type.id);
    // Floating point, because an integer product could wrap round: 2^40 × 2^40 would become 0 in
    // 64 bits and pass for an empty dataset.
    long double count = 1;
    for (hsize_t d : shape.dims)
        count *= (long double)d;
    if (shape.typeClass == H5T_COMPOUND) {
        const int members = H5Tget_nmembers(type.id);
        for (int m = 0; m < members; ++m) {
            if (!numericClass(H5Tget_member_class(type.id, unsigned(m))))
                continue;
            // The library allocates the name, so it must go back through H5free_memory, after
            // QString has made its own copy.
            char *name = H5Tget_member_name(type.id, unsigned(m));
            shape.fields << QString::fromUtf8(name);
            H5free_memory(name);
        }
        // At least 1, so a compound type without numeric fields still counts its elements rather
        // than 0.
        count *= std::max<qsizetype>(1, shape.fields.size());
        if (shape.fields.isEmpty())
            shape.why = {SignalFact::Code::CompoundWithoutNumbers, {}, {}, {}};
        else if (rank != 1)
            shape.why = {SignalFact::Code::CompoundDimensions, {double(rank)}, {}, {}};
    } else if (!numericClass(shape.typeClass)) {
        // The type is judged before the dimensions: text in three dimensions is reported as not
        // numeric.
        shape.why = {SignalFact::Code::NotNumeric, {}, {}, {}};
    } else if (rank < 1 || rank > 2) {
        // Rank 0, a single scalar value, is refused here as well as rank 3 and above.
        shape.why = {SignalFact::Code::DimensionsNotSupported, {double(rank)}, {}, {}};
    }
    // Compared before the cast, since converting a floating-point value outside the integer's
    // range is undefined.
    shape.values = count > (long double)std::numeric_limits<std::int64_t>::max() ? -1 : std::int64_t(count);
    if (shape.values < 0 && shape.why.isEmpty())
        shape.why = {SignalFact::Code::Uncountable, {}, {}, {}};
    return shape;
}

SignalFact shapeText(const DatasetShape &shape)
{
    QStringList dims;
    for (hsize_t d : shape.dims)
        dims << QString::number(qulonglong(d));
    return dims.isEmpty() ? SignalFact{SignalFact::Code::Scalar, {}, {}, {}} : verbatimFact(dims.join(QChar(0x00D7)));
}

// The visit hands its callback a single pointer, so this bundles both targets. It owns neither;
// they must outlive the visit.
struct Listing
{
    std::vector<SignalChoice> *choices;
    std::vector<SignalFact> *notes;
};

// Gives the text of a single string or of 1 to 16 numbers. Anything else, such as an array of
// strings or 17 numbers, is described by its count alone.
SignalFact attributeText(hid_t attribute)
{
    const SignalFact unreadable{SignalFact::Code::ValueUnreadable, {}, {}, {}};
    Id type(H5Aget_type(attribute), H5Tclose);
    Id space(H5Aget_space(attribute), H5Sclose);
    if (!type.valid() || !space.valid())
        return unreadable;
    const hssize_t count = H5Sget_simple_extent_npoints(space.id);
    const H5T_class_t typeClass = H5Tget_class(type.id);
    if (typeClass == H5T_STRING && count == 1) {
        if (H5Tis_variable_str(type.id) > 0) {
            char *text = nullptr;
            Id memory(H5Tcopy(H5T_C_S1), H5Tclose);
            H5Tset_size(memory.id, H5T_VARIABLE);
            // The character set has to follow the stored type, because the library does not
            // convert between ASCII and UTF-8 strings.
            H5Tset_cset(memory.id, H5Tget_cset(type.id));
            if (H5Aread(attribute, memory.id, &text) < 0 || !text)
                return unreadable;
            const QString value = QString::fromUtf8(text);
            H5free_memory(text);
            return verbatimFact(value);
        }
        const std::size_t size = H5Tget_size(type.id);
        // Checked before the buffer is allocated: the size comes from the file. Exactly 1 MiB
        // still passes.
        if (size > (1u << 20))
            return {SignalFact::Code::ValueTooLong, {}, {}, {}};
        std::string text(size, '\0');
        if (H5Aread(attribute, type.id, text.data()) < 0)
            return unreadable;
        // Stops at the first zero byte, which drops zero padding. A text that fills its whole size
        // has none, and then the terminator of std::string ends it.
        return verbatimFact(QString::fromUtf8(text.c_str()));
    }
    if (numericClass(typeClass) && count >= 1 && count <= 16) {
        std::vector<double> values(static_cast<std::size_t>(count));
        if (H5Aread(attribute, H5T_NATIVE_DOUBLE, values.data()) < 0)
            return unreadable;
        QStringList texts;
        // 17 significant digits let a double be recovered exactly, at the price of 0.1 showing as
        // 0.10000000000000001.
        for (double v : values)
            texts << QString::number(v, 'g', 17);
        return verbatimFact(texts.join(QStringLiteral(", ")));
    }
    return {SignalFact::Code::ValueCount, {double(count)}, {}, {}};
}

struct AttributeNote
{
    QString name;
    SignalFact value;
};

// Called by H5Aiterate2 for each attribute; data is the vector visitObject passed. Returning 0
// continues the iteration, so an attribute that cannot be opened is left out without ending it.
herr_t noteAttribute(hid_t object, const char *name, const H5A_info_t *, void *data)
{
    auto *notes = static_cast<std::vector<AttributeNote> *>(data);
    Id attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (attribute.valid())
        notes->push_back({QString::fromUtf8(name), attributeText(attribute.id)});
    return 0;
}

// Called by H5Ovisit2 for the root and what lies below it. Names come without a leading slash, so
// "group/x" becomes "/group/x"; the root itself comes as ".", hence the "/." handled below.
herr_t visitObject(hid_t root, const char *name, const H5O_info_t *info, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    const QString path = QStringLiteral("/") + QString::fromUtf8(name);
    std::vector<AttributeNote> attributes;
    Id object(H5Oopen(root, name, H5P_DEFAULT), H5Oclose);
    if (object.valid())
        H5Aiterate2(object.id, H5_INDEX_NAME, H5_ITER_INC, nullptr, noteAttribute, &attributes);
    for (const AttributeNote &attribute : attributes)
        listing->notes->push_back({SignalFact::Code::Attribute,
                                   {},
                                   {path == QStringLiteral("/.") ? QStringLiteral("/") : path, attribute.name},
                                   {attribute.value}});
    // Groups and named types contribute their attributes but no choice.
    if (info->type != H5O_TYPE_DATASET || !object.valid())
        return 0;
    const DatasetShape shape = shapeOf(object.id);
    SignalChoice choice;
    // readDataset later opens the dataset by this path.
    choice.id = path;
    choice.why = shape.why;
    choice.readable = shape.why.isEmpty() && shape.values >= 0;
    // The -1 of an uncountable dataset must not appear as a number of values.
    choice.values = std::max<std::int64_t>(0, shape.values);
    choice.label = {SignalFact::Code::Dataset, {}, {path}, {shapeText(shape)}};
    choice.chosen = choice.readable;
    listing->choices->push_back(choice);
    return 0;
}

// Where the doubles of a plain dataset lie in the file: stored whole in one place, unfiltered,
// as this computer's doubles, in a file without a user block. nullopt for every other dataset,
// which the library reads.
std::optional<std::int64_t> plainDoublesAt(hid_t file, hid_t dataset, std::size_t count)
{
    Id type(H5Dget_type(dataset), H5Tclose);
    Id creation(H5Dget_create_plist(dataset), H5Pclose);
    Id fileCreation(H5Fget_create_plist(file), H5Pclose);
    // Starts non-zero, so only a zero written by the library passes the test below.
    hsize_t userBlock = 1;
    // H5Tequal is positive only for equal types; 0 means different and a negative value an error.
    // Doubles in the other byte order therefore go to the library. The stored size must match
    // exactly: 1000×3 values need 24000 bytes.
    if (!type.valid() || !creation.valid() || !fileCreation.valid() || H5Tequal(type.id, H5T_NATIVE_DOUBLE) <= 0 ||
        H5Pget_layout(creation.id) != H5D_CONTIGUOUS || H5Pget_nfilters(creation.id) != 0 ||
        H5Pget_external_count(creation.id) != 0 || H5Pget_userblock(fileCreation.id, &userBlock) < 0 || userBlock != 0 ||
        H5Dget_storage_size(dataset) != hsize_t(count) * sizeof(double))
        return std::nullopt;
    // A dataset without allocated storage has no address; the library then supplies its fill
    // values.
    const haddr_t offset = H5Dget_offset(dataset);
    // Half the range leaves room for adding positions within the dataset to the offset.
    if (offset == HADDR_UNDEF || offset > haddr_t(std::numeric_limits<std::int64_t>::max() / 2))
        return std::nullopt;
    return std::int64_t(offset);
}

// Reads bytes from the file at offset; false when it holds fewer.
bool readAt(int fd, void *to, std::size_t bytes, std::int64_t offset)
{
    auto *out = static_cast<char *>(to);
    while (bytes > 0) {
        // pread leaves the shared file position alone, so several threads can use one descriptor.
        // It may deliver fewer bytes than asked, hence the loop.
        const ssize_t got = ::pread(fd, out, bytes, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        bytes -= std::size_t(got);
        offset += got;
    }
    return true;
}

// A plain dataset of rows × columns doubles, row after row from offset, read in pieces on all
// cores straight into its columns. false when the file holds less than the library says.
bool readPlainDoubles(const QString &path, std::int64_t offset, std::size_t rows, const std::vector<double *> &columns,
                      const LoadControl &control)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Closes the descriptor on every way out, including an exception from throwIfCancelled.
    const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    const std::size_t width = columns.size();
    // About 4 MiB of whole rows, and at least one row however wide. With three columns a row takes
    // 24 bytes, so a piece has 174762 rows; 1000000 rows then make 6 pieces, the last of 126190
    // rows.
    const std::size_t perPiece = std::max<std::size_t>(1, (std::size_t(4) << 20) / (width * sizeof(double)));
    const std::size_t pieces = (rows + perPiece - 1) / perPiece;
    // Pieces on different threads may clear it; none sets it back.
    std::atomic<bool> whole{true};
    // The pieces make no HDF5 calls, so they need no lock of their own. Each writes its own range
    // of rows, so no two touch the same element.
    parallelFor(pieces, control.threads, [&](std::size_t piece) {
        control.throwIfCancelled();
        const std::size_t first = piece * perPiece;
        const std::size_t count = std::min(perPiece, rows - first);
        const std::int64_t at = offset + std::int64_t(first * width * sizeof(double));
        if (width == 1) {
            if (!readAt(fd, columns[0] + first, count * sizeof(double), at))
                whole = false;
            return;
        }
        // Kept per thread, so later pieces reuse its memory.
        thread_local std::vector<double> block;
        block.resize(count * width);
        if (!readAt(fd, block.data(), block.size() * sizeof(double), at)) {
            whole = false;
            return;
        }
        for (std::size_t c = 0; c < width; ++c)
            for (std::size_t r = 0; r < count; ++r)
                columns[c][first + r] = block[r * width + c];
    });
    // After false the columns may be partly filled; readDataset then reads them again in full
    // through the library.
    return whole;
}

// Appends the columns of one dataset to table. dims[0] is used without a check, so choice must be
// one for which shapeOf gave no reason against reading.
void readDataset(const QString &path, hid_t file, const SignalChoice &choice, SignalTable &table,
                 const LoadControl &control)
{
    const QByteArray name = choice.id.toUtf8();
    Id dataset(H5Dopen2(file, name.constData(), H5P_DEFAULT), H5Dclose);
    if (!dataset.valid())
        signalFileFault(path, signalFormatName(SignalFormat::Hdf5), QStringLiteral("dataset \"%1\" cannot be opened.").arg(choice.id));
    const DatasetShape shape = shapeOf(dataset.id);
    const auto failed = [&] {
        signalFileFault(path, signalFormatName(SignalFormat::Hdf5), QStringLiteral("the values of \"%1\" cannot be read.").arg(choice.id));
    };
    if (shape.typeClass == H5T_COMPOUND) {
        const std::size_t rows = std::size_t(shape.dims[0]);
        const std::size_t fields = std::size_t(shape.fields.size());
        // A memory type with just the numeric fields, packed as doubles: two fields take 16 bytes,
        // at offsets 0 and 8. The library matches fields by name, so the others are not read.
        Id memory(H5Tcreate(H5T_COMPOUND, fields * sizeof(double)), H5Tclose);
        for (std::size_t f = 0; f < fields; ++f)
            H5Tinsert(memory.id, shape.fields[qsizetype(f)].toUtf8().constData(), f * sizeof(double), H5T_NATIVE_DOUBLE);
        std::vector<double> all(rows * fields);
        if (H5Dread(dataset.id, memory.id, H5S_ALL, H5S_ALL, H5P_DEFAULT, all.data()) < 0)
            failed();
        for (std::size_t f = 0; f < fields; ++f) {
            SignalValues values(rows);
            for (std::size_t r = 0; r < rows; ++r)
                values[r] = all[r * fields + f];
            table.columns.push_back({choice.id + QLatin1Char('.') + shape.fields[qsizetype(f)], std::move(values)});
        }
        return;
    }
    const std::size_t rows = std::size_t(shape.dims[0]);
    const std::size_t cols = shape.dims.size() == 2 ? std::size_t(shape.dims[1]) : 1;
    std::vector<SignalValues> values;
    std::vector<double *> outputs;
    for (std::size_t c = 0; c < cols; ++c) {
        values.emplace_back(rows);
        outputs.push_back(values.back().data());
    }
    // Indices count from 0: the second column of "/m" is "/m[:,1]".
    const auto named = [&](std::size_t c) {
        return cols == 1 ? choice.id : QStringLiteral("%1[:,%2]").arg(choice.id).arg(c);
    };
    const std::optional<std::int64_t> plainAt = rows ? plainDoublesAt(file, dataset.id, rows * cols) : std::nullopt;
    if (plainAt && readPlainDoubles(path, *plainAt, rows, outputs, control)) {
        for (std::size_t c = 0; c < cols; ++c)
            table.columns.push_back({named(c), std::move(values[c])});
        return;
    }
    if (cols == 1) {
        // A dataset without rows still gives a column, an empty one.
        if (rows && H5Dread(dataset.id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, outputs[0]) < 0)
            failed();
        table.columns.push_back({named(0), std::move(values[0])});
        return;
    }
    // Row-major in the file: one column at a time through a hyperslab, so memory holds one copy.
    Id fileSpace(H5Dget_space(dataset.id), H5Sclose);
    const hsize_t memoryDims[1] = {hsize_t(rows)};
    Id memorySpace(H5Screate_simple(1, memoryDims, nullptr), H5Sclose);
    for (std::size_t c = 0; c < cols; ++c) {
        // For 1000×3 values and c = 2 this selects 1000 rows of one column, starting at {0, 2}.
        // The selection must hold as many elements as memorySpace.
        const hsize_t start[2] = {0, hsize_t(c)};
        const hsize_t count[2] = {hsize_t(rows), 1};
        H5Sselect_hyperslab(fileSpace.id, H5S_SELECT_SET, start, nullptr, count, nullptr);
        if (rows && H5Dread(dataset.id, H5T_NATIVE_DOUBLE, memorySpace.id, fileSpace.id, H5P_DEFAULT, outputs[c]) < 0)
            failed();
        table.columns.push_back({named(c), std::move(values[c])});
    }
}

} // namespace

namespace Hdf5File {

SignalFileContents describe(const QString &path)
{
    // Taken before the file is opened, so that it is released after the file is closed: locals are
    // destroyed in reverse order.
    std::lock_guard guard(hdf5Lock());
    Id file(openFile(path), H5Fclose);
    SignalFileContents contents;
    contents.format = SignalFormat::Hdf5;
    Listing listing{&contents.choices, &contents.notes};
    if (H5Ovisit2(file.id, H5_INDEX_NAME, H5_ITER_INC, visitObject, &listing, H5O_INFO_BASIC) < 0)
        signalFileFault(path, signalFormatName(SignalFormat::Hdf5), QStringLiteral("its groups cannot be read."));
    // Datasets that cannot be read are listed too, so this means there are none of any kind.
    if (contents.choices.empty())
        signalFileFault(path, signalFormatName(SignalFormat::Hdf5), QStringLiteral("it holds no datasets."));
    return contents;
}

SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control)
{
    // Must come before the guard: describe takes the same mutex, and locking it twice on one
    // thread would deadlock.
    const SignalFileContents contents = describe(path);
    std::lock_guard guard(hdf5Lock());
    Id file(openFile(path), H5Fclose);
    return readChosenParts(
        path, contents, chosen, control,
        [&](const SignalChoice &choice, SignalTable &table) { readDataset(path, file.id, choice, table, control); },
        QStringLiteral("none of the chosen datasets holds numbers."));
}

} // namespace Hdf5File
