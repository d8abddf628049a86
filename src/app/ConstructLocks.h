#pragma once
// The three tabs share the column and smoothing fields. A running or paused portrait animation
// holds every Construct button and the Language group (the run captions are read back); a Graph
// animation holds its own Construct and the Language group, while the portraits may still be
// constructed, since every animation draws from its own copy of its values. When one run ends it
// releases only what no other run still holds.

class TForm1;

namespace ConstructLocks {

enum class Run { Graph, Phase, PseudoPhase, DelayPortrait };

// Running or paused.
bool active(const TForm1 &form, Run run);

// Enables consGraph (unless six curves stand), Button5, Button6, Button9 and the Language group, each as
// far as no run other than the given one holds it.
void release(TForm1 &form, Run ended);
// Enables the Language group unless another run holds it.
void releaseLanguage(TForm1 &form, Run ended);

} // namespace ConstructLocks
