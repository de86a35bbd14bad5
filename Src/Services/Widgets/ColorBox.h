#pragma once

#include <QComboBox>

#include <cstdint>

namespace velto {

class TComponentRegistry;

// A drop-down of named colours, each shown with a small swatch: "Custom..." first, then
// the 16 standard colours and the 4 extended ones. Choosing "Custom..." asks the colour
// request for any colour, which then becomes the custom entry's colour; cancelling it
// keeps the previous choice. A colour that is none of the named ones shows as the custom
// entry. Colours are opaque; reading gives alpha 255.
class TColorBox : public QComboBox {
    Q_OBJECT
public:
    // The box registers itself with the form's components, so that the language walk
    // gives its entries their names from "msgColor.Item<i>".
    TColorBox(const QString& name, TComponentRegistry& components, QWidget* parent = nullptr);

    // Number of entries: the custom one plus the 20 named ones.
    static constexpr int EntryCount = 21;
    // The opaque ARGB colour of a named entry (1 .. 20).
    static uint32_t NamedColor(int index);

    // The chosen colour as opaque ARGB.
    uint32_t ColorARGB() const;
    // Selects the named entry of that colour (alpha ignored), otherwise sets the custom
    // entry to it. Raises no ColorChosen.
    void SetColorARGB(uint32_t value);
    // The same as $00BBGGRR.
    uint32_t GetColor() const;
    void SetColor(uint32_t value);

signals:
    // The user chose a colour (a named entry, or a custom colour that was answered).
    void ColorChosen();

private:
    void Chosen(int index);
    void SetSwatch(int index, uint32_t argb);

    int FLastIndex = 0;
};

} // namespace velto
