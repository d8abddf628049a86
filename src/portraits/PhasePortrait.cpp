/*
 * Defines TForm1 members that take no arguments and return at once, so a call leaves the form's
 * state as it was.
 */
#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::Button5Click() {}
void TForm1::Timer2Timer() {}
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
void TForm1::CheckBox2Click() {}
void TForm1::TrackBar2Change() {}
void TForm1::UpDown3MouseDown() {}
void TForm1::RadioButton4Click() {}
void TForm1::RadioButton5Click() {}
void TForm1::Chart2Zoom() {}
void TForm1::Chart2UndoZoom() {}
void TForm1::ClearC2C3() {}
