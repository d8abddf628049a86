// The .xls reader on whatever bytes: a failure must be reported, never a crash.
#include "FuzzSupport.h"

#include "core/data/CompoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fuzz::InputFile input("input.xls");
    Fuzz::readWorkbook(input, data, size, QByteArrayView(CompoundFile::kSignature, 8));
    return 0;
}
