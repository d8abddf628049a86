/*
 * Opens a zip archive read-only and hands out its entries as streams whose unpacked bytes are
 * charged to one shared budget. open() finds an entry and picks who decompresses it: libzip, or,
 * where ISA-L is built in, the inflate loop here, fed with the raw compressed bytes. Reading goes
 * through Part::read(), which calls unpack() and takes the result off the archive's left_, so an
 * archive has to outlive its parts. Failures are thrown as WorkbookFault.
 */
#include "core/data/ZipArchive.h"

#include "core/base/RegularFile.h"

#include "core/data/WorkbookFault.h"

#include <QCoreApplication>
#include <QFile>
#include <vector>
#include <zip.h>

#ifdef VESPRAL_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message may belong to the error object, so it is copied before zip_error_fini() releases
    // it.
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

#ifdef VESPRAL_HAVE_ISAL
struct ZipArchive::Part::Inflater
{
    explicit Inflater(std::uint32_t crc) : expectedCrc(crc)
    {
        isal_inflate_init(&state);
        // Set after isal_inflate_init(), which resets the flag. Zip entries are bare deflate data,
        // with no gzip header or trailer to parse.
        state.crc_flag = ISAL_GZIP_NO_HDR; // the CRC-32 the archive keeps
    }
    inflate_state state;
    std::vector<unsigned char> input = std::vector<unsigned char>(std::size_t(256) << 10);
    std::uint32_t expectedCrc;
    bool inputEnded = false, finished = false;
};
#else
// Empty, but still a complete type, so that the unique_ptr members and signatures stay the same;
// the pointer is then always null and libzip decompresses.
struct ZipArchive::Part::Inflater
{
};
#endif

ZipArchive::ZipArchive(const QString &path, std::int64_t budget) : budget_(budget), left_(budget)
{
    RegularFile::require(path);
    int code = 0;
    // No consistency check: Excel opens archives whose local headers differ from the central
    // directory; a part that is really damaged fails when it is read.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive_)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1).").arg(zipErrorText(code))};
}

ZipArchive::~ZipArchive()
{
    if (archive_)
        zip_discard(archive_);
}

// Ignores case and returns a negative number if neither spelling exists: "xl/workbook.xml" is
// tried first, then "xl\workbook.xml".
std::int64_t ZipArchive::locate(const QString &name) const
{
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index >= 0 || !name.contains(u'/'))
        return index;
    // Some writers separate the folders of part names with backslashes.
    return zip_name_locate(archive_, QString(name).replace(u'/', u'\\').toUtf8().constData(), ZIP_FL_NOCASE);
}

bool ZipArchive::contains(const QString &name) const { return locate(name) >= 0; }

QString ZipArchive::budgetText() const { return QStringLiteral("%1 MB").arg(budget_ >> 20); }

void ZipArchive::exceeded() const
{
    throw WorkbookFault{QStringLiteral("The workbook unpacks to more than %1; it is refused.").arg(budgetText())};
}

std::unique_ptr<ZipArchive::Part> ZipArchive::open(const QString &name)
{
    const std::int64_t index = locate(name);
    if (index < 0)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1 is missing).").arg(name)};
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size refuses an honest bomb at once; read() counts what really comes out.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
        && st.size > static_cast<zip_uint64_t>(left_))
        exceeded();
    std::unique_ptr<Part::Inflater> inflater;
#ifdef VESPRAL_HAVE_ISAL
    // The CRC is required too: libzip does not verify it when handing out compressed bytes, so
    // unpack() has to. Other methods and encrypted entries stay with libzip.
    constexpr zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
    if ((st.valid & needed) == needed && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE)
        inflater = std::make_unique<Part::Inflater>(st.crc);
#endif
    zip_file *file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), inflater ? ZIP_FL_COMPRESSED : 0);
    if (!file)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1: %2).")
                                .arg(name, QString::fromUtf8(zip_strerror(archive_)))};
    std::unique_ptr<Part> part(new Part(*this, file, name, std::move(inflater)));
    if (st.valid & ZIP_STAT_SIZE)
        part->declaredSize_ = static_cast<std::int64_t>(st.size);
    return part;
}

ZipArchive::Part::Part(ZipArchive &archive, zip_file *file, QString name, std::unique_ptr<Inflater> inflater)
    : archive_(archive), file_(file), name_(std::move(name)), inflater_(std::move(inflater))
{
}

ZipArchive::Part::~Part() { zip_fclose(file_); }

QByteArray ZipArchive::Part::read(std::int64_t max)
{
    QByteArray chunk(static_cast<qsizetype>(max), Qt::Uninitialized);
    chunk.truncate(static_cast<qsizetype>(read(chunk.data(), max)));
    return chunk;
}

// Returns 0 only at the end of the part; damage throws.
std::int64_t ZipArchive::Part::unpack(char *into, std::int64_t max)
{
    const auto damaged = [this](const QString &why) {
        return WorkbookFault{QStringLiteral("The workbook is damaged (%1: %2).").arg(name_, why)};
    };
    if (!inflater_) {
        const zip_int64_t got = zip_fread(file_, into, static_cast<zip_uint64_t>(max));
        if (got < 0)
            throw damaged(QString::fromUtf8(zip_file_strerror(file_)));
        return got;
    }
#ifdef VESPRAL_HAVE_ISAL
    Inflater &inflater = *inflater_;
    inflate_state &state = inflater.state;
    // A round can use up input without producing output. Returning 0 then would look like the end
    // to read(), so the loop goes on until there are bytes or the stream finishes.
    while (!inflater.finished) {
        if (state.avail_in == 0 && !inflater.inputEnded) {
            const zip_int64_t got = zip_fread(file_, inflater.input.data(), inflater.input.size());
            if (got < 0)
                throw damaged(QString::fromUtf8(zip_file_strerror(file_)));
            inflater.inputEnded = got == 0;
            state.next_in = inflater.input.data();
            state.avail_in = static_cast<std::uint32_t>(got);
        }
        state.next_out = reinterpret_cast<std::uint8_t *>(into);
        // avail_out has 32 bits, so one call yields at most 1 GiB: with a max of 3 GiB the caller
        // gets the rest by calling again.
        state.avail_out = static_cast<std::uint32_t>(std::min<std::int64_t>(max, std::int64_t(1) << 30));
        const int result = isal_inflate(&state);
        const auto produced = static_cast<std::int64_t>(reinterpret_cast<char *>(state.next_out) - into);
        if (result < 0)
            throw damaged(zipErrorText(ZIP_ER_COMPRESSED_DATA));
        if (state.block_state == ISAL_BLOCK_FINISH) {
            inflater.finished = true;
            // The CRC is complete only here, so earlier chunks were already handed out; a caller
            // can rely on the contents only once the part was read to its end.
            if (state.crc != inflater.expectedCrc)
                throw damaged(zipErrorText(ZIP_ER_CRC));
        } else if (produced == 0 && inflater.inputEnded && state.avail_in == 0) {
            throw damaged(zipErrorText(ZIP_ER_COMPRESSED_DATA)); // cut short
        }
        if (produced > 0)
            return produced;
    }
#endif
    return 0;
}

// max must be above 0, since a result of 0 marks the part as ended for good.
std::int64_t ZipArchive::Part::read(char *into, std::int64_t max)
{
    if (atEnd_)
        return 0;
    const std::int64_t got = unpack(into, max);
    if (got == 0)
        atEnd_ = true;
    // Charged across all parts, and again if one is reopened: with 100 bytes left, reads of 60 and
    // 60 leave 40, then -20, which throws.
    archive_.left_ -= got;
    if (archive_.left_ < 0)
        archive_.exceeded();
    return got;
}
