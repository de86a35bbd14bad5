/*
 * Declares a panel that is both a form and an observer: notifications come in through
 * UpdateObserver, and two std::function members carry its calls out to whoever fills them in.
 * FormCreate and FormDestroy bracket its working life, and the setting object holds the one option
 * that is stored.
 */
#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Tools/ToolMovePix.h"

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

namespace velto {

// A forward declaration is enough, since SetImages takes the lists by reference.
class TPngImageList;

// The move tool's options, section "FormToolMovePix".
class TFrmToolMovePixSetting : public TSetting {
public:
    TFrmToolMovePixSetting() : TSetting(QStringLiteral("FormToolMovePix")) {}

    TSettingProperty<bool> ShowTransform{this, "ShowTransform", true};
};

// The move tool's panel: Deselect, the seven alignments and whether the handles show.
class TfrmToolMovePix : public TfrmTransparent, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolMovePix(QWidget* parent = nullptr);
    ~TfrmToolMovePix() override;

    void FormCreate() override;
    // Detaches and writes the options back.
    void FormDestroy();
    void SetTheme() override;
    void UpdateObserver(TSubject* Subject) override;

    bool ShowTransform() const;
    // The alignments work while a document window exists.
    void SetActive();
    void RefreshWindow();

    QToolButton* btnDeselect = nullptr;
    QLabel* lblAlign = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnCentVert = nullptr;
    QToolButton* btnRight = nullptr;
    QToolButton* btnTop = nullptr;
    QToolButton* btnCentHoriz = nullptr;
    QToolButton* btnBottom = nullptr;
    QToolButton* btnCenter = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape3 = nullptr;
    QCheckBox* cbTransform = nullptr;

    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so they have to be tested or assigned before a call.
    std::function<void()> FOnWindowSelect;
    std::function<void(TSelectionAlignment)> FOnAlign;

private:
    void SetImages(const TPngImageList& FormImages, const TPngImageList& ToolbarImages);
    QToolButton* AlignButton(const char* Name, const QString& Hint, TSelectionAlignment Alignment);

    std::unique_ptr<TFrmToolMovePixSetting> Setting;
    bool FAttached = false;
};

} // namespace velto
