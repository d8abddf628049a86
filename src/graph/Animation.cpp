#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::Timer1Timer() {}
void TForm1::timerend() {}
void TForm1::SSActionExecute() {}
void TForm1::AbortActionExecute() {}
void TForm1::ClearActionExecute() {}
void TForm1::TrackBar1Change() {}
void TForm1::CheckBox1Click() {}
