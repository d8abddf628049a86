#include "app/Main.h"
#include "app/Options.h"

// Placeholder bodies until this area lands.
void TForm4::RadioButton3Click() {}
void TForm4::RadioButton4Click() {}
