/*
 * Supplies empty definitions for TForm1 members declared in app/Main.h, so code that names them
 * links while a call has no effect.
 */
#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::Button6Click() {}
void TForm1::Timer3Timer() {}
void TForm1::timerend2() {}
void TForm1::Button8Click() {}
void TForm1::Button7Click() {}
void TForm1::CheckBox3Click() {}
void TForm1::TrackBar3Change() {}
void TForm1::UpDown1MouseDown() {}
void TForm1::RadioButton6Click() {}
void TForm1::RadioButton7Click() {}
void TForm1::Chart3Zoom() {}
void TForm1::Chart3UndoZoom() {}
