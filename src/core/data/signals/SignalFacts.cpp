/*
 * Puts a fact into words in two steps: its code picks a fixed English pattern, then the pattern's
 * places are filled from the fact's own values. The pattern doubles as the key given to the
 * translator, so the wording follows the language while the file's names stay as they are. Facts
 * nest, and inner ones are worded first, by the same function and with the same translator.
 */
#include "core/data/signals/SignalFacts.h"

#include "core/base/NumberText.h"

const char *signalFactPattern(SignalFact::Code code)
{
    using Code = SignalFact::Code;
    // There is no default branch, so a compiler can warn when a code is added to the enum without
    // a pattern here.
    switch (code) {
    case Code::Verbatim: return "%1";
    case Code::RateSignals: return "%1 Hz: %2";
    case Code::AllResampled: return "All members, resampled onto %1 Hz";
    case Code::Variable: return "%1 (%2 %3)";
    case Code::Dataset: return "%1 (%2)";
    case Code::Scalar: return "scalar";
    case Code::NumericArray: return "numeric array";
    case Code::CellArray: return "cell array";
    case Code::Structure: return "structure";
    case Code::Object: return "object";
    case Code::Text: return "text";
    case Code::SparseMatrix: return "sparse matrix";
    case Code::FunctionHandle: return "function handle";
    case Code::OpaqueObject: return "opaque object";
    case Code::EmptyArray: return "empty array";
    case Code::NotSupported: return "%1: not supported";
    case Code::ComplexNotSupported: return "complex numbers: not supported";
    case Code::DimensionsNotSupported: return "%1 dimensions: not supported";
    case Code::Empty: return "empty";
    case Code::Unnamed: return "a variable without a name: not supported";
    case Code::ShapeUnreadable: return "its shape cannot be read";
    case Code::Uncountable: return "more values than can be counted: not supported";
    case Code::CompoundWithoutNumbers: return "a compound type without numeric fields: not supported";
    case Code::CompoundDimensions: return "a compound dataset of %1 dimensions: not supported";
    case Code::NotNumeric: return "not numeric: not supported";
    case Code::Annotation: return "%1 s: %2";
    case Code::SoundLayout: return "%1 channels at %2 Hz, %3 frames";
    case Code::SoundLayoutUnknown: return "%1 channels at %2 Hz, a length its header leaves out";
    case Code::Attribute: return "%1 @%2 = %3";
    case Code::ValueUnreadable: return "?";
    case Code::ValueTooLong: return "…";
    case Code::ValueCount: return "(%1 values)";
    // Numbers are placed before names, so the rate is %1 and the signal %2, though the signal is
    // worded first.
    case Code::LeftOut: return "Left out: %2 at %1 Hz";
    case Code::ChoiceNotRead: return "%1: %2";
    }
    return "%1";
}

// Works by recursion: a ChoiceNotRead named "c" around NotSupported around CellArray grows from
// "cell array" to "cell array: not supported" to "c: cell array: not supported".
QString signalFactText(const SignalFact &fact, const std::function<QString(const char *)> &translate)
{
    const char *pattern = signalFactPattern(fact.code);
    // Patterns are UTF-8, as the ellipsis of ValueTooLong needs. A translation may reorder the
    // places but must keep their numbers.
    QString text = translate ? translate(pattern) : QString::fromUtf8(pattern);
    QStringList values;
    for (double number : fact.numbers)
        values << NumberText::formatGeneral(number);
    values << fact.names;
    for (const SignalFact &inner : fact.facts)
        values << signalFactText(inner, translate);
    // Filled in one pass: a name that holds "%1" stays as it is.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            // A place is one digit: "%12" means place 1 followed by a "2".
            const int place = text[i + 1].digitValue();
            // A place without a value becomes empty text, because value() returns an empty string
            // out of range; a value without a place is not shown.
            out += values.value(place - 1);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QStringList signalFactTexts(const std::vector<SignalFact> &facts, const std::function<QString(const char *)> &translate)
{
    QStringList texts;
    for (const SignalFact &fact : facts)
        texts << signalFactText(fact, translate);
    return texts;
}
