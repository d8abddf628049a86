#include "app/Main.h"

// Placeholder bodies until this area lands.
bool TForm1::ImportExcelWorkbook(StringGrid *, const QString &) { return false; }
