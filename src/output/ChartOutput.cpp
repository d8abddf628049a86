#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::SaveToBitmapActionExecute() {}
void TForm1::PrintActionExecute() {}
