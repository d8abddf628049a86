// Sound files, opened as a dropped file (libsndfile tells WAV, FLAC, AIFF and the rest by content).
#include "FuzzRecording.h"

namespace {
Fuzz::InputFile *input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startRecordingRun();
    input = new Fuzz::InputFile("input.wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::openRecording(*input, data, size, SignalFormat::Sound);
    return 0;
}
