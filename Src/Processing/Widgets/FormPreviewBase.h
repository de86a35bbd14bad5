#pragma once

#include "Model/CommonTypes.h"
#include "Services/Widgets/BaseForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;

namespace velto {

class TFormSetting;
class TGPBitmap;
class TPreview;
class TVTImage;
class TfrmCanvas;

// The base of the dialogs that show their result live on the canvas while their controls
// change. While "Preview" is checked the document shows its pixels from before the
// dialog plus exactly one application of the dialog's values: every refresh puts the
// snapshot back first. Unchecking, Cancel and destruction give the document back its
// pixels; OK gives them back without a redraw, and the command that opened the dialog
// then makes the real change with Apply(false). "Preview" is remembered for all these
// dialogs together; in quick-mask mode, or where the command has hidden it, it is
// unchecked and hidden, and nothing changes until OK.
//
// A dialog builds its controls into ContentArea() and calls RefreshPreview from every
// control's change; its Apply goes through ForEachTarget, so its target frames and
// masks are those of every other command.
class TfrmPreviewBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPreviewBase(const QString& name, QWidget* parent = nullptr);
    ~TfrmPreviewBase() override;

    // Preview true: changes the document in place where the snapshot can put it back.
    // Preview false: the real change on the command's whole target. Both end with
    // RedrawImage.
    virtual void Apply(bool Preview) = 0;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    // Restores the snapshot, when there is one, and applies the dialog's values anew.
    void RefreshPreview();
    // Restores the snapshot, when there is one; with Render also redraws the canvas.
    void CancelPreview(bool Render);
    // With ResetLayered the layered backdrop is rebuilt first; then the canvas redraws.
    void RedrawImage(bool ResetLayered);
    // A snapshot exactly while "Preview" is checked.
    void CreatePreviewIfNeeded();
    // The handling of every change of "Preview", the creation step's included.
    virtual void cbPreviewClick();
    bool HasPreview() const { return FPreview != nullptr; }

    // A colour picked on the canvas for the field Picker names, given to the dialog that
    // asked for it before it shows again; dialogs without such a field ignore it.
    virtual void SeedPickedColor(TPickerForm Picker, uint32_t Color)
    {
        Q_UNUSED(Picker);
        Q_UNUSED(Color);
    }

    // Called by a command before the creation step: this dialog shows no live preview
    // and leaves the remembered option as it is.
    void DisablePreview() { FPreviewAllowed = false; }

    // Each target frame of Apply with the mask that limits it.
    void ForEachTarget(bool Preview, const std::function<void(TVTImage& Frame, const TGPBitmap* Mask)>& Operation);
    // The document window the dialog works on; none without one.
    static TfrmCanvas* Window();

    QWidget* ContentArea() const { return FContent; }

    QFrame* Bevel1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbPreview = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* FContent = nullptr;
    std::unique_ptr<TPreview> FPreview;
    std::unique_ptr<TFormSetting> FFormSetting;
    bool FPreviewAllowed = true;
};

} // namespace velto
