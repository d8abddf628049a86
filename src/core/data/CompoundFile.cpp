/*
 * Opens a compound file held in memory and hands out its top-level streams by name. The
 * constructor does the groundwork in a fixed order: header, FAT, directory, then the list of
 * top-level entries, each step relying on the one before. Later calls to stream() look the name up
 * in that list and follow sector chains, through the FAT for large streams and through the mini
 * FAT for small ones. Broken structures end in damaged(), which throws, so chains are checked
 * before their sectors are read.
 */
#include "core/data/CompoundFile.h"

#include "core/data/WorkbookFault.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Larger values are markers, not sector numbers, and must be sorted out before a value is used as
// an index.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
constexpr int kMiniSectorBytes = 64;

// A word past the end of the data reads as the end of a chain, so callers stop there instead of
// following a made-up sector.
std::uint32_t word32(const QByteArray &data, qsizetype offset)
{
    return offset + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + offset) : kEndOfChain;
}

void appendWords(std::vector<std::uint32_t> &to, const QByteArray &data)
{
    for (qsizetype offset = 0; offset + 4 <= data.size(); offset += 4)
        to.push_back(qFromLittleEndian<quint32>(data.constData() + offset));
}

} // namespace

void CompoundFile::damaged(const QString &why)
{
    throw damagedWorkbook(why);
}

// sectorShift_ and sectorCount_ have to be set before the first sectorBytes call, and fat_ has to
// be complete before chain() can follow the directory.
CompoundFile::CompoundFile(QByteArray file) : file_(std::move(file))
{
    if (file_.size() < 512 || !file_.startsWith(QByteArray(kSignature, 8)))
        damaged(QStringLiteral("the compound file's header is cut short"));
    sectorShift_ = qFromLittleEndian<quint16>(file_.constData() + 0x1E);
    if (sectorShift_ != 9 && sectorShift_ != 12)
        damaged(QStringLiteral("the compound file's sector size is not 512 or 4096 bytes"));
    const std::int64_t bytesPerSector = std::int64_t(1) << sectorShift_;
    // A short final sector counts: Excel reads it as if padded.
    sectorCount_ = std::max<std::int64_t>(0, (file_.size() + bytesPerSector - 1) / bytesPerSector - 1);
    miniCutoff_ = word32(file_, 0x38);
    const bool version3 = qFromLittleEndian<quint16>(file_.constData() + 0x1A) == 3;

    // The FAT's own sectors: 109 in the header, then a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors.push_back(word32(file_, 0x4C + 4 * i));
    std::vector<bool> seen(static_cast<std::size_t>(sectorCount_), false);
    for (std::uint32_t difat = word32(file_, 0x44); difat <= kMaxRegularSector;) {
        // The range check comes first because seen has only sectorCount_ elements.
        if (difat >= sectorCount_)
            damaged(QStringLiteral("the chain of the FAT's sectors points outside the file"));
        if (seen[difat])
            damaged(QStringLiteral("the chain of the FAT's sectors loops"));
        seen[difat] = true;
        const QByteArray data = sectorBytes(difat);
        std::vector<std::uint32_t> words;
        appendWords(words, data);
        // The last word of a DIFAT sector links to the next one; the others name FAT sectors, 127
        // of them in a 512-byte sector.
        fatSectors.insert(fatSectors.end(), words.begin(), words.end() - 1);
        difat = words.back();
    }
    const std::uint32_t fatCount = word32(file_, 0x2C);
    std::int64_t used = 0;
    // Order matters here: an entry's position in fat_ is the number of the sector it describes, so
    // the FAT's sectors must be appended in the order listed. Unused slots are skipped without
    // counting towards the header's total.
    for (const std::uint32_t sector : fatSectors) {
        if (used == fatCount)
            break;
        if (sector > kMaxRegularSector)
            continue;
        if (sector >= sectorCount_)
            damaged(QStringLiteral("a sector of the FAT lies outside the file"));
        appendWords(fat_, sectorBytes(sector));
        ++used;
    }

    const std::vector<std::uint32_t> dirSectors = chain(word32(file_, 0x30), fat_, QStringLiteral("directory"));
    for (const std::uint32_t sector : dirSectors) {
        // chain() checks only against the table's length, which can exceed the file: a single
        // 512-byte FAT sector has 128 entries even when the file holds 3 sectors.
        if (sector >= sectorCount_)
            damaged(QStringLiteral("the sector chain of the directory points outside the file"));
        const QByteArray data = sectorBytes(sector);
        for (qsizetype offset = 0; offset + 128 <= data.size(); offset += 128) {
            const char *raw = data.constData() + offset;
            Entry entry;
            entry.type = static_cast<unsigned char>(raw[0x42]);
            const int nameBytes = qFromLittleEndian<quint16>(raw + 0x40);
            // The stored length is in bytes and includes the closing null: "Workbook" is stored as
            // 18, and 18 / 2 - 1 gives its 8 characters. With any other length the name stays
            // empty.
            if (nameBytes >= 2 && nameBytes <= 64)
                entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw), nameBytes / 2 - 1);
            entry.left = qFromLittleEndian<quint32>(raw + 0x44);
            entry.right = qFromLittleEndian<quint32>(raw + 0x48);
            entry.child = qFromLittleEndian<quint32>(raw + 0x4C);
            entry.start = qFromLittleEndian<quint32>(raw + 0x74);
            entry.size = qFromLittleEndian<quint64>(raw + 0x78);
            if (version3) // the high half was left undefined there
                entry.size &= 0xFFFFFFFFu;
            // Unused slots are kept as well, since left, right and child are positions in entries_
            // and would otherwise point to the wrong entry.
            entries_.push_back(std::move(entry));
        }
    }
    if (entries_.empty() || entries_[0].type != 5)
        damaged(QStringLiteral("the compound file has no root entry"));

    // The top level: the red-black tree below the root, walked with a guard against cycles.
    std::vector<bool> visited(entries_.size(), false);
    // Only the root's child is descended into; from there the walk follows left and right.
    // Children of storages are not followed, so streams nested in them cannot be found by name.
    std::vector<std::uint32_t> pending{entries_[0].child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoStream)
            continue;
        if (id >= entries_.size() || visited[id])
            damaged(QStringLiteral("the compound file's directory is broken"));
        visited[id] = true;
        topLevel_.push_back(id);
        pending.push_back(entries_[id].right);
        pending.push_back(entries_[id].left);
    }
    // The walk yields tree order; sorting the ids restores directory order, which names() returns
    // and find() searches.
    std::sort(topLevel_.begin(), topLevel_.end());
}

// Sector 0 starts one sector length into the file, behind the header. The result has full sector
// length, zeros filling what the file lacks, so callers must check the number against sectorCount_
// to tell a missing sector from an empty one.
QByteArray CompoundFile::sectorBytes(std::uint32_t sector) const
{
    const qsizetype bytes = qsizetype(1) << sectorShift_;
    QByteArray data = file_.mid((qsizetype(sector) + 1) * bytes, bytes);
    if (data.size() < bytes)
        data.append(bytes - data.size(), '\0');
    return data;
}

// Serves both the FAT and the mini FAT: table[n] is the sector that follows n. Marking each sector
// as seen bounds the walk by the table's length, and what only names the chain in the error
// message.
std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, const std::vector<std::uint32_t> &table,
                                               const QString &what) const
{
    std::vector<std::uint32_t> sectors;
    if (start == kNoStream) // some writers mark an absent chain so
        return sectors;
    std::vector<bool> seen(table.size(), false);
    for (std::uint32_t sector = start; sector != kEndOfChain;) {
        if (sector > kMaxRegularSector || sector >= table.size())
            damaged(QStringLiteral("the sector chain of the %1 points outside the file").arg(what));
        if (seen[sector])
            damaged(QStringLiteral("the sector chain of the %1 loops").arg(what));
        seen[sector] = true;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

CompoundFile::Stream CompoundFile::regularStream(std::uint32_t start, std::uint64_t size, const QString &what) const
{
    if (size == 0)
        return {};
    const std::vector<std::uint32_t> sectors = chain(start, fat_, what);
    const qsizetype bytes = qsizetype(1) << sectorShift_;
    // A chain shorter than the stated size gives what it holds; the records inside tell.
    const qsizetype wanted = static_cast<qsizetype>(std::min<std::uint64_t>(size, std::uint64_t(sectors.size()) << sectorShift_));
    // Sectors beyond the stated size are neither checked nor read: 1500 bytes in 512-byte sectors
    // need 3, however long the chain is.
    const qsizetype needed = (wanted + bytes - 1) >> sectorShift_;
    for (qsizetype i = 0; i < needed; ++i)
        if (sectors[std::size_t(i)] >= sectorCount_)
            damaged(QStringLiteral("the sector chain of the %1 points outside the file").arg(what));
    const auto offsetOf = [bytes](std::uint32_t sector) { return (qsizetype(sector) + 1) * bytes; };

    // Writers nearly always lay a stream out in consecutive sectors: then it is read in place.
    qsizetype run = 1;
    while (run < needed && sectors[std::size_t(run)] == sectors[std::size_t(run) - 1] + 1)
        ++run;
    // An empty chain makes needed 0 while run starts at 1, so front() is not reached. The size
    // test sends a stream that ends in a cut-off sector to the copy below, where the gap can be
    // filled.
    if (run == needed && offsetOf(sectors.front()) + wanted <= file_.size())
        return Stream(file_, QByteArrayView(file_).sliced(offsetOf(sectors.front()), wanted));

    // Else copied a run of consecutive sectors at a time; a short final sector reads as padded.
    QByteArray data(wanted, '\0');
    for (qsizetype first = 0; first < needed;) {
        qsizetype last = first + 1;
        while (last < needed && sectors[std::size_t(last)] == sectors[std::size_t(last) - 1] + 1)
            ++last;
        const qsizetype offset = offsetOf(sectors[std::size_t(first)]);
        // For 1500 bytes in sectors 4, 5 and 9 the first pass copies 1024 bytes from offset 2560
        // and the second the remaining 476 from 5120. The third limit stops at the file's end and
        // leaves the zeros already in data.
        const qsizetype length = std::min({(last - first) * bytes, wanted - first * bytes, file_.size() - offset});
        if (length > 0)
            std::memcpy(data.data() + first * bytes, file_.constData() + offset, std::size_t(length));
        first = last;
    }
    return Stream(std::move(data));
}

// Only entries of type 2 match, so a storage that names() lists is not found here.
const CompoundFile::Entry *CompoundFile::find(QStringView name) const
{
    for (const std::size_t id : topLevel_)
        if (entries_[id].type == 2 && entries_[id].name.compare(name, Qt::CaseInsensitive) == 0)
            return &entries_[id];
    return nullptr;
}

QStringList CompoundFile::names() const
{
    QStringList names;
    for (const std::size_t id : topLevel_)
        names.append(entries_[id].name);
    return names;
}

bool CompoundFile::hasStream(QStringView name) const { return find(name) != nullptr; }

CompoundFile::Stream CompoundFile::stream(QStringView name) const
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    const QString what = entry->name + QStringLiteral(" stream");
    if (entry->size >= miniCutoff_)
        return regularStream(entry->start, entry->size, what);

    // Small streams live in 64-byte sectors inside the root entry's mini stream.
    if (!miniStreamRead_) {
        // The root entry's start and size describe the mini stream, itself an ordinary stream in
        // the FAT. It is kept with the mini FAT for later calls, so this const method changes the
        // object and calls on one object must not overlap.
        miniStream_ = regularStream(entries_[0].start, entries_[0].size, QStringLiteral("mini stream"));
        for (const std::uint32_t sector : chain(word32(file_, 0x3C), fat_, QStringLiteral("mini FAT"))) {
            if (sector >= sectorCount_)
                damaged(QStringLiteral("the sector chain of the mini FAT points outside the file"));
            appendWords(miniFat_, sectorBytes(sector));
        }
        miniStreamRead_ = true;
    }
    if (entry->size == 0)
        return {};
    QByteArray data;
    const QByteArrayView mini = miniStream_.bytes();
    for (const std::uint32_t sector : chain(entry->start, miniFat_, what)) {
        // Mini sectors count from the start of the mini stream with no header before them: number
        // 3 covers bytes 192 to 255.
        const qsizetype offset = qsizetype(sector) * kMiniSectorBytes;
        if (offset + kMiniSectorBytes > mini.size())
            damaged(QStringLiteral("the sector chain of the %1 points outside the mini stream").arg(what));
        data.append(mini.sliced(offset, kMiniSectorBytes));
        if (static_cast<std::uint64_t>(data.size()) >= entry->size)
            break;
    }
    // Whole mini sectors were appended, so a stream of 100 bytes has gathered 128 and is cut back.
    // A chain that ends early gives the shorter data without an error, as in regularStream.
    if (static_cast<std::uint64_t>(data.size()) > entry->size)
        data.truncate(static_cast<qsizetype>(entry->size));
    return Stream(std::move(data));
}
