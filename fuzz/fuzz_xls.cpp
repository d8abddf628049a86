// The .xls reader on whatever bytes, in-process: a failure must be reported, never a crash.
// Inputs that are neither a compound file nor a bare BIFF stream get the compound file's
// signature in front, so they stay on this reader's path.
#include "FuzzSupport.h"

#include "core/data/CompoundFile.h"
#include "core/data/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fuzz::InputFile input("input.xls");
    const QByteArrayView signature(CompoundFile::kSignature, 8);
    const bool bare = Xls::isBareBiff(QByteArrayView(data, static_cast<qsizetype>(size)));
    Fuzz::readWorkbook(input, data, size, bare ? QByteArrayView(data, std::min<std::size_t>(size, 4)) : signature);
    return 0;
}
