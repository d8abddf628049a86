#pragma once
// What a recording tells about its parts and about itself, kept as facts rather than sentences:
// a code, its numbers and its names (labels, paths and texts of the file, shown as they are) and
// the facts within it. The window words them in the user's language; signalFactText in English.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct SignalFact
{
    enum class Code {
        Verbatim, // names[0] as the file has it
        // What a part is
        RateSignals,   // numbers: rate; names: the signals
        AllResampled,  // numbers: the fastest rate
        Variable,      // names: name, dimensions; facts: its class
        Dataset,       // names: path; facts: its dimensions
        Scalar,        // a dataset of no dimensions
        NumericArray, CellArray, Structure, Object, Text, SparseMatrix, FunctionHandle, OpaqueObject, EmptyArray,
        // Why it cannot be read
        NotSupported,           // facts: what it is
        ComplexNotSupported,
        DimensionsNotSupported, // numbers: dimensions
        Empty,
        Unnamed,
        ShapeUnreadable,
        CompoundWithoutNumbers,
        CompoundDimensions,     // numbers: dimensions
        Uncountable,
        NotNumeric,
        // What the file says beside its data
        Annotation,         // numbers: onset in seconds; names: the text
        SoundLayout,        // numbers: channels, rate, frames
        SoundLayoutUnknown, // numbers: channels, rate
        Attribute,          // names: object, attribute; facts: the value
        ValueUnreadable,
        ValueTooLong,
        ValueCount,         // numbers: count
        // What a read left out
        LeftOut,  // numbers: rate; names: the signal
        ChoiceNotRead, // names: the chosen item; facts: why
    };

    Code code = Code::Verbatim;
    std::vector<double> numbers;
    QStringList names;
    std::vector<SignalFact> facts;

    bool isEmpty() const { return code == Code::Verbatim && names.value(0).isEmpty(); }
};

inline SignalFact verbatimFact(const QString &text) { return {SignalFact::Code::Verbatim, {}, {text}, {}}; }

// The fact's wording in English: "%1 Hz: %2", "%1: not supported"; its places are filled with
// the numbers, then the names, then the facts within, in that order.
const char *signalFactPattern(SignalFact::Code code);

// The fact in words: each pattern given to translate (English as it is when translate is empty),
// numbers in the program's general format with the user's decimal separator.
QString signalFactText(const SignalFact &fact, const std::function<QString(const char *)> &translate = {});
QStringList signalFactTexts(const std::vector<SignalFact> &facts,
                            const std::function<QString(const char *)> &translate = {});
