/*
 * Edits a number as text, which is the only place the value is kept: the getters parse it on each
 * call and the setters write it. Key presses are filtered by IsKeyRefused before they reach the
 * text, while Change clamps whatever did get in to FMin and FMax and then raises OnChange.
 * Formatting and parsing work with "." internally and swap in the locale's separator only at the
 * edge, in Localised and ParseNumber.
 */
#include "Workspace/NumericEdit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace velto {

namespace {

constexpr int SignificantDigits = 15;
constexpr QChar Backspace(8);

// Value written positionally with at most 15 significant digits and "." as the
// separator. With Decimals set, the 15-digit decimal value is rounded to that many
// decimals, halves to even; the halves are those of the decimal text, not of the
// binary double (2.675 is a half here).
QString DecimalText(double Value, std::optional<int> Decimals)
{
    if (Value == 0 || !std::isfinite(Value))
        return "0";
    const QString e = QString::number(std::fabs(Value), 'e', SignificantDigits - 1);
    QString digits = e.left(1) + e.mid(2, SignificantDigits - 1);
    // The exponent plus one is the count of digits before the point; 0.05 gives -1, meaning one
    // zero between the point and the first digit.
    int intDigits = e.mid(e.indexOf('e') + 1).toInt() + 1;
    // The count of leading digits that survive. For 2.675 with two decimals it is 3: the rest is
    // exactly a half and the kept 7 is odd, so 267 becomes 268 and the result 2.68.
    const int keep = Decimals ? intDigits + *Decimals : SignificantDigits;
    if (keep < SignificantDigits) {
        bool up = false;
        if (keep >= 0) {
            const QString rest = digits.mid(keep);
            // Both strings have the same length, so comparing them as text orders them as numbers.
            const QString half = "5" + QString(rest.size() - 1, '0');
            const int order = rest.compare(half);
            const bool lastOdd = keep > 0 && (digits[keep - 1].digitValue() % 2) == 1;
            up = order > 0 || (order == 0 && lastOdd);
        }
        digits = keep > 0 ? digits.left(keep) : QString();
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0)
                digits[i] = QChar(digits[i].unicode() + 1);
            else {
                // Every kept digit was a 9 and the carry needs a new place: 9.99 to one decimal
                // turns 99 into 100 and moves the point, giving 10.
                digits.prepend('1');
                ++intDigits;
            }
        }
        // A negative count means the value is under a tenth of the last decimal place, too small
        // to round up.
        if (keep < 0 && !up)
            return "0";
        // No digit was kept, yet the value rounds up: 0.06 to one decimal becomes 0.1.
        if (keep <= 0 && up) {
            // The first kept place itself: 10^-Decimals.
            digits = "1";
            intDigits = -*Decimals + 1;
        }
    }
    QString intPart, fraction;
    if (intDigits <= 0) {
        intPart = "0";
        fraction = QString(-intDigits, '0') + digits;
    } else if (intDigits >= digits.size()) {
        intPart = digits + QString(intDigits - digits.size(), '0');
    } else {
        intPart = digits.left(intDigits);
        fraction = digits.mid(intDigits);
    }
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (intPart == "0" && fraction.isEmpty())
        return "0";
    QString result = Value < 0 ? "-" : "";
    result += intPart;
    if (!fraction.isEmpty())
        result += "." + fraction;
    return result;
}

QString Localised(QString text)
{
    return text.replace('.', TNumericEdit::DecimalSeparator());
}

// Saturates first, because converting a double outside the int range is undefined.
int ClampToInt(double value)
{
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    // A box without frame uses its whole width for the text, so three digits fit the
    // narrow boxes beside the sliders.
    setTextMargins(-2, 0, -2, 0);
    // Digits and Backspace stay allowed for good; the minus sign and the separator are switched by
    // UpdateMinusAllowed and SetSeparatorAllowed.
    FAllowedChars.set(8);
    for (char c = '0'; c <= '9'; ++c)
        FAllowedChars.set(uchar(c));
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

QChar TNumericEdit::DecimalSeparator()
{
    // Falls back to "." when the locale's point is longer than one character or above 0xFF, since
    // the table of allowed keys covers codes up to 255 only.
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() <= 0xFF ? point[0] : QChar('.');
}

QString TNumericEdit::FormatGeneral(double Value)
{
    return Localised(DecimalText(Value, std::nullopt));
}

QString TNumericEdit::FormatRounded(double Value, int Decimals)
{
    return Localised(DecimalText(Value, Decimals));
}

// Accepts digits, one separator and a leading minus; blanks, a plus sign, exponents and group
// separators make it fail, as does a text without digits.
std::optional<double> TNumericEdit::ParseNumber(const QString& Text)
{
    const QChar separator = DecimalSeparator();
    QString plain;
    plain.reserve(Text.size());
    int digits = 0;
    int intDigits = 0;
    bool seenSeparator = false;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == '-' && i == 0) {
            plain += c;
        } else if (c == separator && !seenSeparator) {
            seenSeparator = true;
            plain += '.';
        } else if (c >= '0' && c <= '9') {
            ++digits;
            // Leading zeros are not counted, so a count above zero means a magnitude of at least
            // 1. That tells an overflow from an underflow below.
            if (!seenSeparator && (intDigits > 0 || c != '0'))
                ++intDigits;
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (ok && std::isfinite(value))
        return value;
    // The text is well formed, so the conversion only ran out of range.
    const bool negative = Text.startsWith('-');
    // Infinity still compares with the limits, which lets Change replace an overlong number by
    // FMax.
    if (intDigits > 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return negative ? -0.0 : 0.0;
}

double TNumericEdit::GetDouble() const
{
    // An empty or unreadable text, a lone "-" included, counts as the minimum.
    return ParseNumber(text()).value_or(FMin);
}

int TNumericEdit::GetInteger() const
{
    // Cuts towards zero, so -2.7 reads as -2.
    return ClampToInt(std::trunc(GetDouble()));
}

void TNumericEdit::SetDouble(double Value)
{
    if (!std::isfinite(Value))
        return;
    QString written = DecimalText(Value, int(FDecimalDigits));
    // The fraction is cut after rounding, not rounded away: with two digits 2.99 becomes 2, but
    // 2.999 has already become 3. The cut looks for ".", so it must come before Localised.
    if (!FDecimal) {
        written = written.left(written.indexOf('.') < 0 ? written.size() : written.indexOf('.'));
        if (written == "-0")
            written = "0";
    }
    setText(Localised(written));
}

void TNumericEdit::SetInteger(int Value)
{
    setText(QString::number(Value));
}

void TNumericEdit::SetMin(double Value)
{
    // Change runs at once, so a text below the new minimum is corrected here; the setter it calls
    // leaves the text alone until the next change.
    SetMinUnsafe(Value);
    Change();
}

void TNumericEdit::SetMax(double Value)
{
    SetMaxUnsfe(Value);
    Change();
}

void TNumericEdit::SetMinUnsafe(double Value)
{
    // A limit that does not stay strictly below the other is ignored, so order matters: to go from
    // 0..10 to 20..30 set the maximum first, or the minimum of 20 is dropped.
    if (std::isfinite(Value) && Value < FMax)
        FMin = Value;
    UpdateMinusAllowed();
}

void TNumericEdit::SetMaxUnsfe(double Value)
{
    if (std::isfinite(Value) && Value > FMin)
        FMax = Value;
}

void TNumericEdit::SetDecimal(bool Value)
{
    FDecimal = Value;
    SetSeparatorAllowed(Value);
}

void TNumericEdit::UpdateMinusAllowed()
{
    FAllowedChars.set('-', FMin < 0);
}

void TNumericEdit::SetSeparatorAllowed(bool Value)
{
    FAllowedChars.set(DecimalSeparator().unicode(), Value);
}

void TNumericEdit::Change()
{
    const QString current = text();
    // These are stages of typing a number; they are neither corrected nor reported.
    if (current.isEmpty() || current == "-")
        return;
    // Writing the corrected text comes back here, so the corrected text raises the
    // change event before this pass raises it again.
    if (const auto value = ParseNumber(current); value && *value > FMax)
        setText(FormatGeneral(FMax));
    // The text is read again because the line above may have rewritten it.
    if (const auto value = ParseNumber(text()); value && *value < FMin)
        setText(FormatGeneral(FMin));
    // A text that does not parse is left as it stands and still raises the event.
    RaiseEvent(OnChange, this);
}

bool TNumericEdit::IsKeyRefused(QChar key) const
{
    const ushort code = key.unicode();
    if (code > 255 || !FAllowedChars[code])
        return true;
    const QString current = text();
    const bool selected = hasSelectedText();
    // A typed key replaces the selection, so its start is where the key lands.
    const int caret = selected ? selectionStart() : cursorPosition();
    const bool hasMinus = current.contains('-');
    // Nothing may be put in front of the minus sign, digits included.
    if (caret == 0 && !selected && hasMinus)
        return true;
    if (key == '-' && (hasMinus || caret != 0))
        return true;
    const QChar separator = DecimalSeparator();
    const int separatorAt = int(current.indexOf(separator));
    if (key == separator && separatorAt >= 0)
        return true;
    // Only the decimals are limited: a text without separator takes any digit.
    if (!selected && separatorAt >= 0 && caret > separatorAt && key != Backspace &&
        current.size() - separatorAt - 1 >= FDecimalDigits)
        return true;
    return false;
}

void TNumericEdit::keyPressEvent(QKeyEvent* event)
{
    // Shortcuts and navigation keys keep their meaning; the rules concern the keys
    // that type a character or erase one with Backspace.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QString typed = event->text();
    if (event->key() == Qt::Key_Backspace) {
        if (IsKeyRefused(Backspace))
            return;
    } else if (!command && !typed.isEmpty() && typed[0].isPrint()) {
        // The rules judge one character at one caret position, so a key that yields several is
        // refused whole.
        if (typed.size() != 1 || IsKeyRefused(typed[0]))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNumericEdit::wheelEvent(QWheelEvent* event)
{
    // Parts of a notch add up across events: three deltas of 50 make one step and leave 30 for the
    // next.
    FWheelDelta += event->angleDelta().y();
    for (; FWheelDelta >= 120; FWheelDelta -= 120)
        SetDouble(std::min(GetDouble() + 1, FMax));
    for (; FWheelDelta <= -120; FWheelDelta += 120)
        SetDouble(std::max(GetDouble() - 1, FMin));
    event->accept();
}

} // namespace velto
