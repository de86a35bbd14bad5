#include "Formats/IOManager.h"

#include "Model/Convert.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/Sharpening.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace velto {

namespace {

TIOManager::TShowQuestion& ShowQuestion()
{
    static TIOManager::TShowQuestion show;
    return show;
}

TQuestionAnswer Ask(const TQuestionRequest& request)
{
    const auto show = [&request] { return ShowQuestion() ? ShowQuestion()(request) : TQuestionAnswer(); };
    IDialogService* service = DialogService();
    return service ? service->AskQuestion(request, show) : show();
}

// A name written on another system: a drive letter, a network share or a URL.
bool IsForeignName(const QString& name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//")) ||
           drive.match(name).hasMatch() || url.match(name).hasMatch();
}

// A name read from a shortcut as the open road takes it; empty for a foreign one.
QString ShortcutName(const QString& name, const QString& shortcut)
{
    if (name.isEmpty() || IsForeignName(name))
        return {};
    if (QDir::isAbsolutePath(name))
        return TIOManager::CleanFileName(name);
    return TIOManager::CleanFileName(QFileInfo(shortcut).absolutePath() + '/' + name);
}

void WarnMissing(const QString& name)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgFileNotFound", "The file %s1 does not exist!"), "%s1", name),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

} // namespace

void TIOManager::SetShowQuestion(TShowQuestion Show)
{
    ShowQuestion() = std::move(Show);
}

QString TIOManager::CleanFileName(const QString& FileName)
{
    if (FileName.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(FileName));
}

bool TIOManager::DoesFileExists(const QString& FileName)
{
    const QString name = CleanFileName(FileName);
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return true;
    WarnMissing(name.isEmpty() ? FileName : name);
    return false;
}

bool TIOManager::IsFileOK(QString& FileName)
{
    FileName = CleanFileName(FileName);
    if (!DoesFileExists(FileName))
        return false;
    const QString extension = QFileInfo(FileName).suffix().toLower();
    if (extension == u"lnk") {
        const QString link = FileName;
        QString target;
        QString icon;
        TPathUtilities::GetLinkTarget(link, target, icon);
        if (!target.isEmpty()) {
            FileName = ShortcutName(target, link);
            if (FileName.isEmpty()) {
                WarnMissing(target);
                return false;
            }
        }
        const QString iconFile = ShortcutName(icon, link);
        if (!icon.isEmpty() && iconFile != FileName && GetOpenLinkOption() == TLinkAction::laOpenIcon) {
            FileName = iconFile;
            if (FileName.isEmpty()) {
                WarnMissing(icon);
                return false;
            }
        }
    } else if (extension == u"url") {
        const QString icon = TPathUtilities::GetURLIcon(FileName);
        if (!icon.isEmpty()) {
            const QString iconFile = ShortcutName(icon, FileName);
            if (iconFile.isEmpty()) {
                WarnMissing(icon);
                return false;
            }
            FileName = iconFile;
        }
    } else {
        return true;
    }
    return DoesFileExists(FileName);
}

TLinkAction TIOManager::GetOpenLinkOption()
{
    const TLinkAction stored = GlobalSetting().OpenLinkAction;
    if (stored != TLinkAction::laPrompt)
        return stored;
    TQuestionRequest request;
    request.Caption = Lang.ReadMessage("msgOpenLink", "Open Shortcut");
    request.Message = Lang.ReadMessage("msgOpenLinkMsg", "You are about to open a shortcut (*.lnk)!");
    request.Choices << Lang.ReadMessage("msgOpenLinkOp1", "Open the target")
                    << Lang.ReadMessage("msgOpenLinkOp2", "Open the icon");
    request.Pictures = {0, 1};
    const TQuestionAnswer answer = Ask(request);
    const TLinkAction action = answer.Option == 1 ? TLinkAction::laOpenIcon : TLinkAction::laOpenLink;
    // Closing the question without a choice never becomes the default.
    if (answer.Chosen && answer.UseAsDefault && Setting)
        Setting->OpenLinkAction = action;
    return action;
}

void TIOManager::OpenErrorMessage(const QString& FileName)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgErrorOpen", "Cannot open file %s!"), "%s",
                                      QFileInfo(FileName).fileName()),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TIOManager::ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action)
{
    if (Bmp.IsNull() || Img.IsNull())
        return;
    TGPGraphics graphics(Img);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    if (Action != TResizeAction::raResize) {
        graphics.DrawImage(Bmp, 0, 0);
        return;
    }
    const TGPRectF fitted = TConvertCoordinate::GetImgDest({0, 0, float(Img.GetWidth()), float(Img.GetHeight())},
                                                           {0, 0, float(Bmp.GetWidth()), float(Bmp.GetHeight())});
    const TGPRectF dest{std::nearbyint(fitted.X), std::nearbyint(fitted.Y), std::nearbyint(fitted.Width),
                        std::nearbyint(fitted.Height)};
    if (dest.Width == float(Bmp.GetWidth()) && dest.Height == float(Bmp.GetHeight()))
        graphics.DrawImage(Bmp, int(dest.X), int(dest.Y));
    else
        graphics.DrawImage(Bmp, dest);
}

void TIOManager::ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action)
{
    ImageToImage(Bmp, Frame.FBitmap, Action);
}

bool TIOManager::CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height,
                                      TBitCount BitCount, TSharpenLevel Sharpen, bool Windows)
{
    if (Src.FBitmap.IsNull() || Img.InsertNewImage(Width, Height, BitCount) < 0)
        return false;
    TVTImage& frame = *Img.Selected();
    {
        TGPGraphics graphics(frame.FBitmap);
        graphics.SetInterpolationMode(InterpolationSetting());
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        const TGPRectF dest = TConvertCoordinate::GetImgDest3({0, 0, float(Width), float(Height)},
                                                              {0, 0, float(Src.GetWidth()), float(Src.GetHeight())});
        graphics.DrawImage(Src.FBitmap, dest);
    }
    if (Src.GetWidth() != Width || Src.GetHeight() != Height)
        SharpenBitmap(frame.FBitmap, Sharpen);
    TPaletteMode mode = pmOptimized;
    if (!Windows)
        mode = pmMacintosh;
    else if (BitCount == bc1Bit)
        mode = pmWindows;
    else if (BitCount == bc4Bits)
        mode = GlobalSetting().UseOptimizedPaletteFor4Bit ? pmOptimized : pmWindows;
    TDataType().Change(frame, BitCount, mode);
    return true;
}

} // namespace velto
