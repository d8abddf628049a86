// MATLAB files of v4, v5 and v7.3, opened as a dropped file (matio tells the versions apart).
#include "FuzzRecording.h"

namespace {
Fuzz::InputFile *input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startRecordingRun();
    input = new Fuzz::InputFile("input.mat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::openRecording(*input, data, size, SignalFormat::Matlab);
    return 0;
}
