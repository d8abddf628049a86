/*
 * Gives these TForm1 members empty bodies, so a call links and returns without touching the form
 * or the arguments.
 */
#include "app/Main.h"

// Placeholder bodies until this area lands.
void TForm1::consGraphClick() {}
void TForm1::graph() {}
void TForm1::postroenie(const TArray &, double, std::int64_t, std::int64_t) {}
void TForm1::RadioButton1Click() {}
void TForm1::RadioButton2Click() {}
void TForm1::RadioButton3Click() {}
void TForm1::UpDown2MouseDown() {}
void TForm1::Chart1Zoom() {}
void TForm1::Chart1UndoZoom() {}
