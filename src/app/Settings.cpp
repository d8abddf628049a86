#include "app/Main.h"
#include "app/Options.h"

// Placeholder bodies until this area lands.
void TForm1::ShowactionExecute() {}
void TForm1::FormClose() {}
void TForm4::CheckBox1Click() {}
void TForm4::CheckBox2Click() {}
void TForm4::CheckBox3Click() {}
void TForm4::CheckBox4Click() {}
void TForm4::CheckBox5Click() {}
void TForm4::RadioButton1Click() {}
void TForm4::RadioButton2Click() {}
void TForm4::RadioButton5Click() {}
void TForm4::RadioButton6Click() {}
void TForm4::RadioButton7Click() {}
void TForm4::RadioButton8Click() {}
void TForm4::Button1Click() {}
