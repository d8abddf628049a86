#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::UndoActionExecute() {}
void TForm1::RedoActionExecute() {}
