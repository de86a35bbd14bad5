#pragma once

#include "Services/Widgets/ThemeManager.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QTabBar;
class QToolButton;

namespace velto {

// The tab strip of tab mode: 20 pixels high, one tab per document window with its
// picture and text, and two buttons on the right that close the current window and
// leave tab mode.
class TWindowTabs : public QWidget {
    Q_OBJECT
public:
    explicit TWindowTabs(QWidget* parent = nullptr);

    QTabBar* Tab() const { return FTab; }
    QToolButton* BtnClose() const { return FBtnClose; }
    QToolButton* BtnRestore() const { return FBtnRestore; }

    void SetTabs(const QStringList& Texts, const std::vector<int>& ImageIndexes);
    void SetTab(int Index, const QString& Text, int ImageIndex);
    int TabCount() const;
    int GetTabIndex() const;
    void SetTabIndex(int Index);
    int IndexOfTabAt(int X, int Y) const;
    void SetHint(const QString& Hint);
    // The tab pictures: none at first.
    void SetImageList(const TPngImageList& List);
    bool GetFlat() const;
    void SetFlat(bool Value);

    std::function<void(int Index)> OnChange;
    std::function<void(int Index)> OnMiddleClick;
    // Over a tab (its index) or over none (-1), at a screen position.
    std::function<void(int Index, QPoint ScreenPos)> OnHover;
    std::function<void()> OnRestoreClick;
    std::function<void()> OnCloseClick;

    // The two button glyphs, drawn in code.
    static QIcon CloseGlyph();
    static QIcon RestoreGlyph();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshIcons();

    QTabBar* FTab;
    QToolButton* FBtnClose;
    QToolButton* FBtnRestore;
    std::optional<TPngImageList> FImageList;
    std::vector<int> ImgIndex;
    bool FUpdating = false;
};

} // namespace velto
