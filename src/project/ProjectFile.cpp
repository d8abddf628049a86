#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::SaveProjectActionExecute() {}
void TForm1::SaveProjectasActionExecute() {}
void TForm1::OpenProjectActionExecute() {}
void TForm1::OpenProjPostr() {}
void TForm1::BuildProjectLines() {}
