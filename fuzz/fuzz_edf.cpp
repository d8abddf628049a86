// EDF and BDF recordings, opened as a dropped file (edflib tells BDF by its first bytes).
#include "FuzzRecording.h"

namespace {
Fuzz::InputFile *input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startRecordingRun();
    input = new Fuzz::InputFile("input.edf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::openRecording(*input, data, size, SignalFormat::Edf);
    return 0;
}
