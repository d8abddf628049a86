#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::HelpActionExecute() {}
void TForm1::AboutActionExecute() {}
void TForm1::OptionsActionExecute() {}
