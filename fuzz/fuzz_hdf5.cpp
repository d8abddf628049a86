// HDF5 files, opened as a dropped file.
#include "FuzzRecording.h"

namespace {
Fuzz::InputFile *input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startRecordingRun();
    // The pointer is never deleted, so the folder and its single file path stay valid for every
    // input that follows.
    input = new Fuzz::InputFile("input.h5");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::openRecording(*input, data, size, SignalFormat::Hdf5);
    return 0;
}
