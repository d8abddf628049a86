// The .xlsx reader on whatever bytes: a failure must be reported, never a crash.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fuzz::InputFile input("input.xlsx");
    Fuzz::readWorkbook(input, data, size, "PK\x03\x04");
    return 0;
}
