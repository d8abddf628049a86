#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::mnk(int) {}
void TForm1::spline() {}
