#pragma once

#include "Services/Widgets/BaseForm.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace velto {

class TFormSetting;
class TfrmMain;

// The tips of the language file: messages "msgTip1", "msgTip2", ... as far as the run
// of numbers with a text goes. TipNumber counts from 1.
class TTips {
public:
    // Gives a number in 0 .. Bound - 1; the clock-seeded generator by default.
    using TRandom = std::function<int(int Bound)>;

    explicit TTips(TRandom Random = {});

    int TipNumber = 1;
    int MaxTipNumber = 0;

    QString GetNextTip();
    QString GetPrevTip();
    QString GetRandomTip();
    // The text of the tip shown, "..." without one.
    QString Current() const;

private:
    TRandom FRandom;
};

// "Welcome": quick starts that run the main window's commands, the picture
// conversions, the recent files, the tutorial and help pages and a tip. A quick start
// hides the window while it runs and then closes it.
class TfrmTips : public TfrmBase {
    Q_OBJECT
public:
    // The quick starts in the order of the "Actions" and "Open" boxes.
    enum class TQuickStart {
        qsNewIcon,
        qsNewCursor,
        qsNewImage,
        qsNewToolbar,
        qsWinIconFromImage,
        qsMacIconFromImage,
        qsCursorFromImage,
        qsIconLibrary,
        qsCursorLibrary,
        qsOpen,
        qsExtract
    };
    static constexpr int QuickStartCount = 11;

    explicit TfrmTips(TfrmMain& Main, TTips::TRandom Random = {});
    ~TfrmTips() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    void ApplyTheme();

    QToolButton* QuickStart(TQuickStart Which) const { return FQuickStarts[size_t(Which)]; }
    // The tutorial links in their order, then the info link.
    const std::vector<QLabel*>& Links() const { return FLinks; }
    const QStringList& Recent() const { return FRecent; }
    TTips& Tips() { return *FTips; }

    QListWidget* lstRecent;
    QLabel* lblNoRecent;
    QLabel* lblTip;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QCheckBox* cbStartup;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;
    // The links open their pages on a click.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void RunQuickStart(TQuickStart Which);
    void ConvertPictures(TQuickStart Which);
    void lstRecentDblClick();
    void cbStartupClick();

    TfrmMain& FMain;
    std::unique_ptr<TTips> FTips;
    QStringList FRecent;
    std::unique_ptr<TFormSetting> SizeSetting;
    std::array<QToolButton*, QuickStartCount> FQuickStarts{};
    std::vector<QLabel*> FLinks;
};

// The Welcome window while it exists.
extern TfrmTips* frmTips;

} // namespace velto
