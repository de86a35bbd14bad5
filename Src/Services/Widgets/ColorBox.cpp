/*
 * Fills a combo box with a custom entry at index 0 and the named colours from index 1 on, each
 * entry carrying its colour as item data that ColorARGB reads back. A pick by the user arrives in
 * Chosen, one by the program in SetColorARGB, and both note the entry in FLastIndex so that a
 * cancelled request can return to it. GetColor and SetColor wrap the ARGB pair with red and blue
 * exchanged.
 */
#include "Services/Widgets/ColorBox.h"

#include "Services/Core/DialogService.h"
#include "Services/Widgets/ComponentRegistry.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace velto {

namespace {

struct TNamedColor {
    const char* Name;
    uint32_t ARGB;
};

// The standard colours, then the extended ones.
constexpr std::array<TNamedColor, TColorBox::EntryCount - 1> NamedColors{{
    {"Black", 0xFF000000u},       {"Maroon", 0xFF800000u},   {"Green", 0xFF008000u}, {"Olive", 0xFF808000u},
    {"Navy", 0xFF000080u},        {"Purple", 0xFF800080u},   {"Teal", 0xFF008080u},  {"Gray", 0xFF808080u},
    {"Silver", 0xFFC0C0C0u},      {"Red", 0xFFFF0000u},      {"Lime", 0xFF00FF00u},  {"Yellow", 0xFFFFFF00u},
    {"Blue", 0xFF0000FFu},        {"Fuchsia", 0xFFFF00FFu},  {"Aqua", 0xFF00FFFFu},  {"White", 0xFFFFFFFFu},
    {"Money Green", 0xFFC0DCC0u}, {"Sky Blue", 0xFFA6CAF0u}, {"Cream", 0xFFFFFBF0u}, {"Medium Gray", 0xFFA0A0A4u},
}};

constexpr int SwatchWidth = 22;
constexpr int SwatchHeight = 12;

// $00BBGGRR and ARGB are the same three bytes in opposite order.
uint32_t SwapRedBlue(uint32_t value)
{
    // Works in both directions: 0x00123456 becomes 0x00563412, and that swaps back. The top byte
    // is dropped, so GetColor returns it as 0 and SetColorARGB has to add the alpha again.
    return ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
}

} // namespace

TColorBox::TColorBox(const QString& name, TComponentRegistry& components, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    setIconSize(QSize(SwatchWidth, SwatchHeight));
    addItem(QStringLiteral("Custom..."));
    for (const TNamedColor& entry : NamedColors)
        addItem(QString::fromLatin1(entry.Name));
    SetSwatch(0, 0xFF000000u);
    for (int i = 1; i < EntryCount; ++i)
        SetSwatch(i, NamedColor(i));
    setCurrentIndex(1);
    FLastIndex = 1;
    components.AddColorBox(this);
    connect(this, &QComboBox::activated, this, &TColorBox::Chosen);
}

uint32_t TColorBox::NamedColor(int index)
{
    if (index < 1 || index >= EntryCount)
        return 0xFF000000u;
    return NamedColors[static_cast<size_t>(index - 1)].ARGB;
}

uint32_t TColorBox::ColorARGB() const
{
    return 0xFF000000u | itemData(currentIndex()).toUInt();
}

void TColorBox::SetColorARGB(uint32_t value)
{
    const uint32_t argb = 0xFF000000u | value;
    for (int i = 1; i < EntryCount; ++i)
        if (NamedColor(i) == argb) {
            setCurrentIndex(i);
            FLastIndex = i;
            return;
        }
    SetSwatch(0, argb);
    setCurrentIndex(0);
    FLastIndex = 0;
}

uint32_t TColorBox::GetColor() const
{
    return SwapRedBlue(ColorARGB());
}

void TColorBox::SetColor(uint32_t value)
{
    SetColorARGB(SwapRedBlue(value));
}

void TColorBox::Chosen(int index)
{
    if (index == 0) {
        IDialogService* service = DialogService();
        std::optional<QColor> answer;
        if (service) {
            TColorRequest request;
            request.Initial = QColor::fromRgb(itemData(0).toUInt());
            request.Mode = TColorDialogMode::cmFull;
            answer = service->AskColor(request);
        }
        // Without a dialog service the answer stays empty and counts as a cancel. The box already
        // shows index 0 by now, so the last entry must be put back; setCurrentIndex does not raise
        // activated, so Chosen is not entered again.
        if (!answer || !answer->isValid()) {
            setCurrentIndex(FLastIndex);
            return;
        }
        SetSwatch(0, 0xFF000000u | answer->rgb());
    }
    FLastIndex = index;
    emit ColorChosen();
}

void TColorBox::SetSwatch(int index, uint32_t argb)
{
    setItemData(index, argb & 0xFFFFFFu);
    QPixmap swatch(SwatchWidth, SwatchHeight);
    swatch.fill(Qt::black);
    QPainter painter(&swatch);
    // The one pixel left on each side stays black as a frame, around a fill of 20 by 10 in the 22
    // by 12 swatch.
    painter.fillRect(1, 1, SwatchWidth - 2, SwatchHeight - 2, QColor::fromRgb(argb));
    painter.end();
    setItemIcon(index, QIcon(swatch));
}

} // namespace velto
