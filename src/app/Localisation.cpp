/*
 * Holds the program's English and Russian texts in one table and puts them on the windows. A row
 * ties a pair of texts to the objects that show it, or has no target when code fetches the text by
 * its English wording through translated. applyTo walks the table for one window, finds each
 * object by name and lets setText choose the setter for its class. The chosen language lives in
 * the one Switch, which stores it first and signals afterwards, so relabelling is left to whoever
 * listens. Objects must exist and carry their names before a walk, since a name not found is
 * passed over.
 */
#include "app/Localisation.h"

#include "app/CaptionFit.h"
#include "core/base/Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <cstring>

namespace Localisation {
namespace {

// Short names for the three windows keep a table row on one line. A target needs its window
// because object names repeat between windows: RadioButton3 is "No" in the main window and
// "English" in the options.
constexpr Window M = Window::Main;
constexpr Window O = Window::Options;
constexpr Window A = Window::About;
// Marks a target whose text is the object's hint. One object may stand in a row twice, once with
// this mark and once without, when its text and its hint read the same, as OpenProjectAction does.
constexpr Part hint = Part::Hint;

// Targets that share a text share a row. The odd spellings are the program's own.
const std::vector<Row> rows = {
    {{{M, "TabSheet1"}}, "Data base", "База данных"},
    {{{M, "TabSheet2"}}, "Graph", "График"},
    {{{M, "TabSheet3"}}, "Phase portrait", "Фазовый портрет"},
    {{{M, "TabSheet4"}, {O, "GroupBox10"}}, "Pseudo-phase portait", "Псевдо-фазовый портрет"},
    {{{M, "TabSheet5"}}, "Delay portrait", "Портрет с задержкой"},
    {{{M, "TabSheet6"}}, "Invariants", "Инварианты"},
    {{{M, "Label24"}}, "Samples as read", "Отсчёты без сглаживания"},
    {{{M, "GroupBox11"}}, "Embedding", "Вложение"},
    {{{M, "Label25"}}, "Delay τ:", "Задержка τ:"},
    {{{M, "Label26"}}, "Dimension m:", "Размерность m:"},
    {{{M, "Label27"}}, "Theiler w:", "Окно w:"},
    {{{M, "GroupBox12"}}, "Exponent λ", "Показатель λ"},
    {{{M, "Label29"}}, "Steps K:", "Шагов K:"},
    {{{M, "Label30"}}, "Kantz's ε:", "ε Канца:"},
    {{{M, "GroupBox13"}}, "Dimension D2", "Размерность D2"},
    {{{M, "Label31"}}, "Largest m:", "Наибольшая m:"},
    {{{M, "Label32"}}, "Radii:", "Радиусов:"},
    {{{M, "CheckBox7"}}, "Local slopes", "Локальные наклоны"},
    {{{M, "Button12"}}, "Compute", "Вычислить"},
    {{{M, "Label20"}}, "Delay:", "Задержка:"},
    {{{M, "CheckBox6"}}, "Auto", "Авто"},
    {{{M, "Label21"}}, "Dimension:", "Размерность:"},
    {{{M, "RadioButton11"}}, "Portrait", "Портрет"},
    {{{M, "RadioButton12"}}, "Recurrence plot", "Диаграмма повторов"},
    {{{M, "TabSheet8"}, {M, "SpectrumPower"}}, "Spectrum", "Спектр"},
    {{{M, "SpectrumTimeUnits"}}, "Time column:", "Столбец времени:"},
    {{{M, "SpectrumTimeUnits", hint}},
     "Frequencies in the units of an evenly spaced time column, else per sample",
     "Частоты в единицах равномерного столбца времени, иначе на отсчёт"},
    {{{M, "SpectrumDetrend"}}, "Detrending", "Удаление тренда"},
    {{{M, "SpectrumDetrendMean"}}, "Mean", "Сред."},
    {{{M, "SpectrumDetrendLinear"}}, "Line", "Линия"},
    {{{M, "SpectrumMethod"}}, "Method", "Метод"},
    {{{M, "SpectrumWelch"}}, "Welch", "Уэлч"},
    {{{M, "SpectrumPeriodogram"}}, "Periodogram", "Периодогр."},
    {{{M, "SpectrumSegmentLabel"}}, "Segment:", "Сегмент:"},
    {{{M, "SpectrumSegment", hint}},
     "Welch's segment length: Hann window, overlap 50 %",
     "Длина сегмента Уэлча: окно Ханна, перекрытие 50 %"},
    {{{M, "SpectrumGram"}}, "Spectrogram", "Спектрограмма"},
    {{{M, "SpectrumLogPower"}}, "Log power", "Лог. мощность"},
    {{{M, "SpectrumLogFrequency"}}, "Log frequency", "Лог. частота"},
    {{{M, "SpectrumPeaksLabel"}}, "Peaks: frequency, period", "Пики: частота, период"},
    {{{M, "TabSheet7"}}, "Recurrence", "Рекуррентный анализ"},
    {{{M, "GroupBoxRqaSeries"}}, "Series", "Ряд"},
    {{{M, "CheckBoxRqaSmoothed"}}, "Smoothed as the portrait", "Сглаженный, как портрет"},
    {{{M, "LabelRqaTau"}}, "Delay τ:", "Задержка τ:"},
    {{{M, "LabelRqaDimension"}}, "Dimension m:", "Размерность m:"},
    {{{M, "GroupBoxRqaThreshold"}}, "Recurrence", "Повторы"},
    {{{M, "RadioRqaRate"}}, "RR fixed, %:", "RR задана, %:"},
    {{{M, "LabelRqaNorm"}}, "Norm:", "Норма:"},
    {{{M, "LabelRqaTheiler"}}, "Theiler window:", "Окно Тейлера:"},
    {{{M, "CheckBoxRqaBorder"}}, "Count lines cut by the border", "Учитывать линии у края"},
    {{{M, "GroupBoxRqaSweep"}}, "Sweep and windows", "Перебор ε и окна"},
    {{{M, "LabelRqaSweepCount"}}, "Thresholds:", "Порогов:"},
    {{{M, "LabelRqaSweepLargest"}}, "Largest, % of diameter:", "Наибольший, % диаметра:"},
    {{{M, "CheckBoxRqaWindows"}}, "Sliding windows", "Скользящие окна"},
    {{{M, "LabelRqaWindowLength"}}, "Window:", "Окно:"},
    {{{M, "LabelRqaWindowStep"}}, "Step:", "Шаг:"},
    {{{M, "ButtonRqaCompute"}}, "Compute", "Вычислить"},
    {{{M, "GroupBoxRqaTest"}}, "Surrogate test", "Суррогатный тест"},
    {{{M, "LabelRqaStatistic"}}, "Statistic:", "Статистика:"},
    {{{M, "LabelRqaSurrogates"}}, "Surrogates:", "Суррогатов:"},
    {{{M, "LabelRqaSeed"}}, "Seed:", "Зерно:"},
    {{{M, "LabelRqaIterations"}}, "Iterations:", "Итераций:"},
    {{{M, "ButtonRqaTest"}}, "Test", "Проверить"},
    {{{M, "ButtonRqaCopy"}}, "Copy", "Копировать"},
    {{{M, "File1"}}, "File", "Файл"},
    {{{M, "Edit7"}}, "Edit", "Правка"},
    {{{M, "Servise1"}}, "Service", "Сервис"},
    {{{M, "Help2"}}, "Help", "Помощь"},
    {{{M, "Open1"}}, "Open data base", "Открыть базу данных"},
    {{{M, "Save1"}}, "Save as a picture", "Сохранить как картинку"},
    {{{M, "Print1"}}, "Print", "Печать"},
    {{{M, "ExportChartsAction"}}, "Export charts…", "Экспорт графиков…"},
    {{{M, "CopyPictureAction"}}, "Copy picture", "Копировать картинку"},
    {{{M, "PasteTableAction"}}, "Paste table", "Вставить таблицу"},
    {{{M, "Recent1"}}, "Recent", "Недавние"},
    {{{M, "Exit1"}}, "Exit", "Выход"},
    {{{M, "Options1"}}, "Options", "Опции"},
    {{{M, "Help1"}}, "About", "О прграмме"},
    {{{M, "OpenProjectAction"}, {M, "OpenProjectAction", hint}}, "Open project", "Открыть проект"},
    {{{M, "SaveProjectasAction"}, {M, "SaveProjectasAction", hint}}, "Save project as", "Сохранить проект как"},
    {{{M, "ClearAction"}}, "Clear", "Очистить"},
    {{{M, "AbortAction"}, {M, "Button4"}, {M, "Button7"}, {M, "Button11"}}, "Abort", "Прервать"},
    {{{M, "SSAction"}, {M, "Button3"}, {M, "Button8"}, {M, "Button10"}}, "Stop", "Пауза"},
    {{{M, "UndoAction"}}, "Undo", "Отмена"},
    {{{M, "RedoAction"}}, "Redo", "Вперёд"},
    {{{M, "OpenAction", hint}}, "Open data base", "Открыть базу данных"},
    {{{M, "SaveToBitmapAction", hint}}, "Save as a picture", "Сохранить как картинку"},
    {{{M, "PrintAction", hint}}, "Print", "Печать"},
    {{{M, "OptionsAction", hint}}, "Options", "Опции"},
    {{{M, "AboutAction", hint}}, "About", "О программе"},
    {{{M, "ExitAction", hint}}, "Exit", "Выход"},
    {{{M, "HelpAction", hint}}, "Help", "Помощь"},
    {{{M, "consGraph"}, {M, "Button5"}, {M, "Button6"}, {M, "Button9"}, {M, "SpectrumConstruct"}}, "Construct", "Построить"},
    {{{M, "CheckBox1"}, {M, "CheckBox2"}, {M, "CheckBox3"}, {M, "CheckBox4"}}, "Animate:", "Анимация:"},
    {{{M, "CheckBox5"}}, "Derivative", "Производная"},
    {{{M, "RadioButton3"}, {M, "RadioButton8"}, {M, "SpectrumNoSmoothing"}, {M, "SpectrumDetrendNone"}}, "No", "Нет"},
    {{{M, "RadioButton1"}, {M, "RadioButton4"}, {M, "RadioButton6"}, {M, "RadioButton9"}, {M, "SpectrumLsm"}}, "LSM", "МНК"},
    {{{M, "RadioButton2"}, {M, "RadioButton5"}, {M, "RadioButton7"}, {M, "RadioButton10"}, {M, "SpectrumSpline"}}, "Sline", "Сплайн"},
    {{{M, "GroupBox5"}, {M, "GroupBox6"}, {M, "GroupBox7"}, {M, "GroupBox8"}, {M, "SpectrumSmoothing"}}, "Smoothing", "Сглаживание"},
    {{{M, "GroupBox3"}}, "Graph info", "Информация о графике"},
    {{{M, "Label3"}, {M, "Label8"}, {M, "Label17"}, {M, "SpectrumDegreeLabel"}}, "LSM degree =", "Степень МНК ="},
    {{{M, "Label11", hint}, {M, "UpDown2", hint}},
     "Degree of the least-squares polynomial",
     "Степень полинома метода наименьших квадратов"},
    {{{M, "OpenDialog1"}}, "Open", "Открыть"},
    {{{M, "SaveDialog1"}}, "Save", "Сохранить"},
    {{{M, "OpenDialog2"}}, "Open project", "Открыть проект"},
    {{{M, "SaveDialog2"}}, "Save project as", "Сохранить проект как"},
    {{{O, ""}}, "Options", "Опции"},
    {{{O, "GroupBox8"}}, "General", "Общие"},
    {{{O, "GroupBox3"}}, "Language", "Язык"},
    {{{O, "RadioButton3"}}, "English", "Английский"},
    {{{O, "RadioButton4"}}, "Russian", "Русский"},
    {{{O, "GroupBox7"}}, "Menu", "Меню"},
    {{{O, "CheckBox3"}}, "Hide Toolbar", "Скрыть панель"},
    {{{O, "GroupBox1"}, {O, "GroupBox9"}, {O, "GroupBox12"}}, "Visual", "Визуальные"},
    {{{O, "CheckBox2"}, {O, "CheckBox4"}, {O, "CheckBox5"}}, "Legend", "Легенда"},
    {{{O, "GroupBox2"}, {O, "GroupBox6"}, {O, "GroupBox11"}}, "Line type", "Тип линии"},
    {{{O, "RadioButton1"}, {O, "RadioButton5"}, {O, "RadioButton7"}}, "Thin", "Тонкая"},
    {{{O, "RadioButton2"}, {O, "RadioButton6"}, {O, "RadioButton8"}}, "Fat", "Толстая"},
    {{{O, "GroupBox5"}}, "Phase portrait", "Фазовый портрет"},
    {{{O, "DontAskBox"}}, "Don't ask again for files like this", "Не спрашивать снова о таких файлах"},
    {{{O, "ImportGroup"}}, "Text import", "Импорт текста"},
    {{{O, "HelpGroup"}}, "Help", "Справка"},
    {{{O, "HelpInBrowserBox"}}, "Open in the browser", "Открывать в браузере"},
    {{{O, "ColumnsGroup"}}, "Columns", "Столбцы"},
    {{{O, "SkipEmptyCellsBox"}}, "Skip empty cells in columns", "Пропускать пустые ячейки в столбцах"},
    {{{O, "ChartsGroup"}}, "Charts", "Графики"},
    {{{O, "AxisValuesBox"}}, "Show axis values", "Показывать значения на осях"},
    {{{A, ""}}, "About", "О программе"},
    {{{A, "Lab10"}}, "VESPRAL system developers", "Разработчики VESPRAL system"},
    {{{A, "Label2"}}, "Time series shape analysis", "Анализ формы временных рядов"},
    {{{A, "Label1"}}, "Version " VESPRAL_VERSION, "Версия " VESPRAL_VERSION},
    {{{A, "Label5"}}, "Copyright \u00A9 all rights reserved", "\u00A9 Все права защищены"},
    {{{A, "Label3"}}, "Web: vespral-system.org", "Сайт: vespral-system.org"},
    {{{A, "Label4"}}, "E-mail: support@vespral-system.org", "Почта: support@vespral-system.org"},
    // Texts written at run time: messages, notes, menu entries.
    {{}, "There is no number in column!", "В столбце нет чисел!"},
    {{}, "%1 of %2 values: the column has an empty cell in row %3", "%1 из %2 значений: в столбце пустая ячейка в строке %3"},
    {{}, "%1 values: %2 empty cells skipped, the first in row %3", "%1 значений: пропущено пустых ячеек: %2, первая в строке %3"},
    {{}, "Row %1 of the table", "Строка %1 таблицы"},
    {{}, "The project file keeps no empty cells: opened again, column \"%1\" will have the values below its empty cell in row %2 moved up, and its curves will be drawn from all of them.",
     "Файл проекта не хранит пустые ячейки: при повторном открытии в столбце \"%1\" значения ниже пустой ячейки в строке %2 сдвинутся вверх, и его кривые будут построены по всем значениям."},
    {{}, "The column holds one value: there is no delay portrait of it.", "В столбце одно значение: портрет с задержкой не построить."},
    {{}, "The series is constant: delay 1, no dimension.", "Ряд постоянен: задержка 1, размерность не определена."},
    {{}, "The delay %1 is more than a third of the column's length.", "Задержка %1 больше трети длины столбца."},
    {{}, "The column is too short for the delay %1: it needs at least %2 values.", "Столбец слишком короткий для задержки %1: нужно не менее %2 значений."},
    {{}, "given", "задана"},
    {{}, "first AMI minimum", "первый минимум AMI"},
    {{}, "autocorrelation < 0", "автокорреляция < 0"},
    {{}, "no minimum", "нет минимума"},
    {{}, "\nDimension (Cao): %1", "\nРазмерность (Као): %1"},
    {{}, "\nEstimated on the first 20,000 samples", "\nОценка по первым 20 000 значениям"},
    {{}, "Recurrence rate: %1 %", "Доля повторений: %1 %"},
    {{}, "\nOn the first 20,000 points", "\nПо первым 20 000 точкам"},
    {{}, "Save changes to the project?", "Сохранить изменения в проекте?"},
    {{}, "Save", "Сохранить"},
    {{}, "Discard", "Не сохранять"},
    {{}, "Cancel", "Отмена"},
    {{}, "Opening %1…", "Открывается %1…"},
    {{}, "Open what was read?", "Открыть то, что удалось прочитать?"},
    {{}, "Open what was read", "Открыть прочитанное"},
    {{}, "Do not open", "Не открывать"},
    {{}, "(none)", "(нет)"},
    {{}, "Remove missing files", "Убрать отсутствующие файлы"},
    {{}, "This is a text table. Open it as a text table?", "Это текстовая таблица. Открыть её как текстовую таблицу?"},
    {{}, "This is a workbook. Open it as a workbook?", "Это рабочая книга. Открыть её как рабочую книгу?"},
    {{}, "This is a data base. Open it as a data base?", "Это база данных. Открыть её как базу данных?"},
    {{}, "This is a recording. Open it as a recording?", "Это запись. Открыть её как запись?"},
    // The analysis tabs' texts written at run time.
    {{}, "maximum", "максимум"},
    {{}, "Euclidean", "евклидова"},
    {{}, "rank", "ранг"},
    {{}, "surrogates", "суррогаты"},
    {{}, "middle of the window, samples", "середина окна, отсчёты"},
    {{}, "Construct the delay portrait first: its column is the one analysed.", "Сначала постройте портрет с задержкой: его столбец и анализируется."},
    {{}, "Too few samples for this m and τ.", "Слишком мало отсчётов для этих m и τ."},
    {{}, "Recurrence quantification…", "Рекуррентный анализ…"},
    {{}, "Cancel", "Отмена"},
    {{}, "Surrogate test…", "Суррогатный тест…"},
    {{}, "data: ", "данные: "},
    {{}, "Invariants: S(k)", "Инварианты: S(k)"},
    {{}, "Invariants: correlation sums", "Инварианты: корреляционные суммы"},
    {{}, "k, samples", "k, отсчёты"},
    {{}, "Rosenstein", "Розенштейн"},
    {{}, "Kantz", "Канц"},
    {{}, "Maximum norm", "Макс. норма"},
    {{}, "Euclidean norm", "Евклидова норма"},
    // The dialogs' texts.
    {{}, "VESPRAL system help", "Справка VESPRAL system"},
    {{}, "Back", "Назад"},
    {{}, "Forward", "Вперёд"},
    {{}, "Contents", "В начало"},
    {{}, "Find", "Найти"},
    {{}, "Search the help", "Поиск в справке"},
    {{}, "Export charts", "Экспорт графиков"},
    {{}, "Charts", "Графики"},
    {{}, "Format:", "Формат:"},
    {{}, "As on the screen", "Как на экране"},
    {{}, "Size:", "Размер:"},
    {{}, "Browse…", "Обзор…"},
    {{}, "File name:", "Имя файла:"},
    {{}, "Cancel", "Отмена"},
    {{}, "Import workbook", "Импорт рабочей книги"},
    {{}, "The first row holds the column names", "Первая строка содержит названия столбцов"},
    {{}, "Lines before the table:", "Строк перед таблицей:"},
    {{}, "Open a recording", "Открыть запись"},
    {{}, "Signals to open (one sample rate at a time):", "Какие сигналы открыть (одна частота за раз):"},
    {{}, "What to open as columns:", "Что открыть как столбцы:"},
    {{}, "Note", "Примечание"},
    {{}, "What the file says beside its data:", "Что ещё сказано в файле:"},
    {{}, "Compute: S(k), the mean log divergence of neighbours.", "Вычислить: S(k), среднее логарифма расхождения соседей."},
    {{}, "No linear region in S(k): drag the band's ends over a straight stretch.", "В S(k) нет линейного участка: перетащите края полосы на прямой участок."},
    {{}, "λ = %1 ± %2 per sample, %3 ± %4 per time unit, k = %5…%6", "λ = %1 ± %2 на отсчёт, %3 ± %4 на единицу времени, k = %5…%6"},
    {{}, ": not to be trusted, the error exceeds 10 %", ": ненадёжно, ошибка больше 10 %"},
    {{}, "Compute: the correlation sums C_m(ε) for m = 1…M.", "Вычислить: корреляционные суммы C_m(ε) для m = 1…M."},
    {{}, "No scaling region: the slopes keep growing with m", "Нет области скейлинга: наклоны растут с m"},
    {{}, "D2 = %1, spread %2 over m = %3…%4", "D2 = %1, разброс %2 по m = %3…%4"},
    {{}, "The column is too short for this embedding, window and number of steps.", "Столбец слишком короткий для этого вложения, окна и числа шагов."},
    {{}, "Measuring the invariants…", "Вычисление инвариантов…"},
    {{}, "Import text table", "Импорт текстовой таблицы"},
    {{}, "comma, as the file's numbers have it (both separators are read)", "запятая, как в числах файла (читаются оба разделителя)"},
    {{}, "point, as the file's numbers have it (both separators are read)", "точка, как в числах файла (читаются оба разделителя)"},
    {{}, "Fields in double quotes may hold delimiters and line breaks", "Поля в двойных кавычках могут содержать разделители и переводы строк"},
    {{}, "Skip lines beginning with #", "Пропускать строки, начинающиеся с #"},
    {{}, "Fill up with empty cells", "Дополнить пустыми ячейками"},
    {{}, "Leave out and report", "Пропустить и сообщить"},
    {{}, "All blocks as one", "Все блоки вместе"},
    {{}, "First block only", "Только первый блок"},
    {{}, "Blocks of rows parted by blank lines: %1 (rows: %2%3)", "Блоков строк, разделённых пустыми строками: %1 (строк: %2%3)"},
    {{}, "Blocks:", "Блоки:"},
    {{}, "Encoding:", "Кодировка:"},
    {{}, "Delimiter:", "Разделитель:"},
    {{}, "Decimal separator:", "Десятичный разделитель:"},
    {{}, "Short rows:", "Короткие строки:"},
    {{}, "Tab", "Табуляция"},
    {{}, "Semicolon", "Точка с запятой"},
    {{}, "Comma", "Запятая"},
    {{}, "Pipe |", "Вертикальная черта |"},
    {{}, "Blanks (runs of spaces and tabs)", "Пробелы (группы пробелов и табуляций)"},
    {{}, "Colon", "Двоеточие"},
    {{}, "Contents", "Содержимое", "recording"},
    // What a recording tells of its parts, in the chooser and after it was read.
    {{}, "sound", "звук"},
    {{}, "%1 Hz: %2", "%1 Гц: %2"},
    {{}, "All members, resampled onto %1 Hz", "Все сигналы, пересчитанные на %1 Гц"},
    {{}, "%1 (%2 %3)", "%1 (%2, %3)"},
    {{}, "scalar", "скаляр"},
    {{}, "numeric array", "числовой массив"},
    {{}, "cell array", "массив ячеек"},
    {{}, "structure", "структура"},
    {{}, "object", "объект"},
    {{}, "text", "текст"},
    {{}, "sparse matrix", "разреженная матрица"},
    {{}, "function handle", "дескриптор функции"},
    {{}, "opaque object", "непрозрачный объект"},
    {{}, "empty array", "пустой массив"},
    {{}, "%1: not supported", "%1: не поддерживается"},
    {{}, "complex numbers: not supported", "комплексные числа: не поддерживаются"},
    {{}, "%1 dimensions: not supported", "измерений: %1, не поддерживается"},
    {{}, "empty", "пусто"},
    {{}, "a variable without a name: not supported", "переменная без имени: не поддерживается"},
    {{}, "its shape cannot be read", "форма не читается"},
    {{}, "more values than can be counted: not supported", "больше значений, чем можно сосчитать: не поддерживается"},
    {{}, "a compound type without numeric fields: not supported", "составной тип без числовых полей: не поддерживается"},
    {{}, "a compound dataset of %1 dimensions: not supported", "составной набор данных, измерений: %1, не поддерживается"},
    {{}, "not numeric: not supported", "не числа: не поддерживается"},
    {{}, "%1 s: %2", "%1 с: %2"},
    {{}, "%1 channels at %2 Hz, %3 frames", "каналов: %1, частота %2 Гц, кадров: %3"},
    {{}, "%1 channels at %2 Hz, a length its header leaves out", "каналов: %1, частота %2 Гц, длина в заголовке не указана"},
    {{}, "(%1 values)", "(значений: %1)"},
    {{}, "Left out: %2 at %1 Hz", "Не открыт: %2, %1 Гц"},
};

// Qt has no common setter for a caption, so the object's class decides. The casts run from the
// special to the general: menus, group boxes, buttons and labels are all widgets, and the plain
// widget branch must come last or it would take them too. An object that fits no branch is left
// alone without a message.
void setText(QObject *object, Part part, const QString &text)
{
    // Actions come first because a QAction is no widget: in the general hint branch below the cast
    // to QWidget would fail and its hint would be lost.
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (part == Part::Hint) {
            // Once set explicitly, an action's tool tip no longer follows its text, which Qt uses
            // as long as no tool tip was given. From then on each change of language has to set it
            // here.
            action->setToolTip(text);
            // The status bar of a main window shows this one while the pointer is over the action,
            // so both must get the same language.
            action->setStatusTip(text);
        } else {
            // Menu entries and tool buttons made from the action take the new text from it, so
            // they need no targets of their own.
            action->setText(text);
        }
    } else if (part == Part::Hint) {
        if (auto *widget = qobject_cast<QWidget *>(object))
            widget->setToolTip(text);
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        // A menu is a popup and therefore counts as a window. Without this branch it would reach
        // the isWindow test below and get a window title, while its entry in the menu bar kept the
        // old language. Here, as on buttons and group boxes, an ampersand in a table text would be
        // read as a shortcut mark.
        menu->setTitle(text);
    } else if (auto *box = qobject_cast<QGroupBox *>(object)) {
        box->setTitle(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        // The common base class covers push buttons, check boxes and radio buttons, so none of
        // these needs a branch.
        button->setText(text);
    } else if (auto *label = qobject_cast<QLabel *>(object)) {
        label->setText(text);
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        // Windows are told from tab sheets here, as both can be plain widgets. The window itself
        // arrives through an empty target name: {O, ""} gives the options window the title
        // "Options" or "Опции".
        if (widget->isWindow()) {
            widget->setWindowTitle(text);
            return;
        }
        // A tab sheet: its caption is the page control's tab text.
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            // The search climbs instead of asking the direct parent, because QTabWidget keeps its
            // pages in an inner stacked widget: the tab widget is the page's grandparent.
            if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
                // For a widget that lies deeper inside a page indexOf gives -1, and setTabText
                // ignores that index, so no other tab is renamed by accident.
                tabs->setTabText(tabs->indexOf(widget), text);
                // The nearest tab widget ends the climb. If tab widgets are nested, going on would
                // only ask outer ones that do not hold this widget as a page.
                return;
            }
        }
    }
}

} // namespace

// The reference stays valid for the whole run, as the rows are a constant at namespace scope. They
// are built during static initialisation, whose order between source files is not fixed, so the
// table and the lookups below must not be used from another file's static initialisers.
const std::vector<Row> &table() { return rows; }

// Asks the switch at each call. Text fetched with the result does not follow a later change;
// whoever keeps such text has to fetch it again when the switch signals.
Language current() { return Switch::instance().language(); }

// The one switch of the process. Listeners and callers must go through here, since a second object
// would have its own language and its own connections.
Switch &Switch::instance()
{
    // Built at the first call, which C++ guarantees to happen once even if threads race for it. As
    // a QObject it belongs to the thread that made that first call, and this decides whether a
    // connection to it is direct or queued.
    static Switch languageSwitch;
    return languageSwitch;
}

// There is no test for an unchanged language: applying the current one signals again and makes the
// listeners redo their texts.
void Switch::apply(Language language)
{
    // Stored before the signal, because directly connected slots run inside the emit and may ask
    // the switch for the language. In the other order they would fetch their texts in the old one.
    language_ = language;
    Q_EMIT languageChanged(language);
}

// Changes the stored language just as apply does but raises the other signal, so listeners of
// languageChanged alone keep the captions they have. Texts fetched afterwards by the stored
// language already come in the new one. applyHintsTo is the matching walk over the table.
void Switch::applyHints(Language language)
{
    language_ = language;
    Q_EMIT hintsChanged(language);
}

// Whatever is not Russian gives the English text, so a further language would need its own column
// and a choice here.
QString pick(Language language, const char *english, const char *russian)
{
    // The texts must be decoded as UTF-8. "Опции" has 5 letters in 10 bytes; read as Latin-1 it
    // would become 10 wrong characters, and the same holds for the τ and … in the English texts.
    return QString::fromUtf8(language == Language::Russian ? russian : english);
}

// Takes the row in hand without a search, so rows with the same English text keep their own
// translations: "Help" is "Помощь" on the menu Help2 and "Справка" on the options' HelpGroup.
QString text(const Row &row, Language language) { return pick(language, row.english, row.russian); }

// Looks the text up by its exact English wording, including placeholders, a leading line break or
// the single character …. A text changed at the call but not in the table falls back to English,
// and that shows only under Russian. Placeholders such as %1 come back unfilled. The first match
// wins, and rows with targets count too: "Help" gives "Помощь", as the menu's row stands above
// HelpGroup's. A new row placed higher with the same English text can therefore change what
// running code gets.
QString translated(const char *english, Language language, const char *context)
{
    // English needs no search, as the key is itself the result; the context then plays no part.
    if (language == Language::Russian) {
        for (const Row &row : rows) {
            // Contexts must agree exactly, with no fall back from one kind to the other.
            // "Contents" without a context is "В начало", with "recording" it is "Содержимое", and
            // with an unknown context it stays English. The test of row.context comes before
            // strcmp, which must not be given a null pointer.
            const bool sameContext = context ? row.context && std::strcmp(row.context, context) == 0 : !row.context;
            if (sameContext && std::strcmp(row.english, english) == 0)
                return QString::fromUtf8(row.russian);
        }
    }
    return QString::fromUtf8(english);
}

// For callers that carry the language as a flag; the lookup and its rules are those of the
// overload above.
QString translated(const char *english, bool russian, const char *context)
{
    return translated(english, russian ? Language::Russian : Language::English, context);
}

// Returns a QObject and not a widget, because targets may be actions. The name must not be null,
// as its first character is read whenever there is a window.
QObject *find(QWidget *window, const char *name)
{
    // An empty name means the window itself, which findChild would never return, as it searches
    // descendants only. Without a window the result is null, and the walks below then do nothing.
    if (!window || !name[0])
        return window;
    // The search goes through all levels below the window and gives one match, so a name used
    // twice under the same window leaves one of the two objects untranslated.
    return window->findChild<QObject *>(QString::fromLatin1(name));
}

// Sets captions and hints alike. It has to run after the window has built its controls: an object
// made later keeps its first text until the next walk.
void applyTo(Window window, QWidget *root, Language language)
{
    for (const Row &row : rows) {
        for (const Target &target : row.targets) {
            // One row can serve several windows. "Pseudo-phase portait" names TabSheet4 in the
            // main window and GroupBox10 in the options; a call for the main window sets the first
            // and leaves the second to the call for the options.
            if (target.window != window)
                continue;
            QObject *object = find(root, target.name);
            // A misspelt name in the table ends here too, without a message: the object simply
            // stays in its old language.
            if (!object)
                continue;
            setText(object, target.part, text(row, language));
            // The fit follows setText so that it works on the new caption and not on the old one.
            // Actions have no geometry and drop out at the cast. A widget with a caption row and a
            // hint row, such as SpectrumTimeUnits, is fitted twice in one walk, so fit has to bear
            // repeated calls.
            if (auto *widget = qobject_cast<QWidget *>(object))
                CaptionFit::fit(widget);
        }
    }
}

// Leaves captions as they are, and so does not fit them again.
void applyHintsTo(Window window, QWidget *root, Language language)
{
    for (const Row &row : rows) {
        for (const Target &target : row.targets) {
            if (target.part != Part::Hint || target.window != window)
                continue;
            // The cast drops missing objects and actions in one step. Hints of actions are
            // therefore not changed by this walk, only by applyTo.
            if (auto *widget = qobject_cast<QWidget *>(find(root, target.name)))
                setText(widget, Part::Hint, text(row, language));
        }
    }
}

// Fits the captions as they stand, without setting a text, which is why it takes no language. It
// visits the same targets as applyTo, those for hints included, so a new row in the table is
// covered by both walks without further code.
void fitCaptionsOf(Window window, QWidget *root)
{
    for (const Row &row : rows) {
        for (const Target &target : row.targets) {
            if (target.window != window)
                continue;
            if (auto *widget = qobject_cast<QWidget *>(find(root, target.name)))
                CaptionFit::fit(widget);
        }
    }
}

// Touches no window itself: the relabelling is done by the slots connected to languageChanged.
// Those connected directly have finished when this returns, queued ones have not.
void applyLanguage(Language language) { Switch::instance().apply(language); }

} // namespace Localisation

