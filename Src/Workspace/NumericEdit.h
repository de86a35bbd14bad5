#pragma once

#include "Workspace/ControlEvents.h"

#include <QLineEdit>
#include <QString>

#include <bitset>
#include <optional>

namespace velto {

// A one-line box that takes a number between Min and Max, optionally with decimals.
//
// Numbers are written and read in the user's number format: the digits 0 to 9, no
// group separators and the locale's decimal separator. Typing is limited to what can
// form such a number; any other text (pasted, or set in code) is corrected by the
// change handling where it converts and left alone where it does not, and then reads
// as Min. The wheel steps the value by 1 per notch.
class TNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumericEdit(QWidget* parent = nullptr);

    // The text as a number; Min when it does not convert (empty, "-", garbage).
    double GetDouble() const;
    // The number truncated toward zero; Min truncated when the text does not convert.
    // Always inside the int range.
    int GetInteger() const;
    // Writes Value rounded to DecimalDigits decimals (halves to even, judged on the
    // value written with 15 significant digits); without Decimal the rounded value is
    // truncated to an integer.
    void SetDouble(double Value);
    void SetInteger(int Value);
    double ValueDouble() const { return GetDouble(); }
    int ValueInteger() const { return GetInteger(); }

    double GetMin() const { return FMin; }
    double GetMax() const { return FMax; }
    // Limits that would meet or cross the other one are refused; the text is
    // re-validated either way. The unsafe setters leave the text as it is.
    void SetMin(double Value);
    void SetMax(double Value);
    void SetMinUnsafe(double Value);
    void SetMaxUnsfe(double Value);

    bool GetDecimal() const { return FDecimal; }
    void SetDecimal(bool Value);
    int GetDecimalDigits() const { return FDecimalDigits; }
    void SetDecimalDigits(uint8_t Value) { FDecimalDigits = Value; }

    // The characters 0..255 that may be typed.
    const std::bitset<256>& AllowedChars() const { return FAllowedChars; }

    // Raised for every change of a text that is neither empty nor a lone "-".
    TNotifyEvent OnChange;

    // The separator of the user's number format: the locale's when it is one character
    // at or below U+00FF, else ".".
    static QChar DecimalSeparator();
    // Text in the user's number format: positional, at most 15 significant digits.
    static QString FormatGeneral(double Value);
    // The same, rounded to Decimals places as SetDouble rounds.
    static QString FormatRounded(double Value, int Decimals);
    // A number in the user's number format: an optional leading "-", digits and at
    // most one separator, at least one digit. Huge texts give infinity.
    static std::optional<double> ParseNumber(const QString& Text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Change();
    bool IsKeyRefused(QChar key) const;
    void UpdateMinusAllowed();
    void SetSeparatorAllowed(bool Value);

    double FMax = 10;
    double FMin = 0;
    bool FDecimal = false;
    uint8_t FDecimalDigits = 2;
    std::bitset<256> FAllowedChars;
    int FWheelDelta = 0;
};

} // namespace velto
