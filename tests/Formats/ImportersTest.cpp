/*
 * Checks the picture importers against the pixels a file was made from, or against what another
 * decoder reads from the same file. A typical test builds a bitmap in memory, has Pillow,
 * ImageMagick, opj_compress, icotool or one of the program's own codecs write it into a fresh
 * temporary folder, calls Import on the path and compares the pixels. Import hands back a result
 * that tests false when the file is refused. FFitBox, FFrame and FVerbose are set on the importer
 * before that call. Messages shown on failure are collected by a TScriptedDialogService, which has
 * to exist before Import runs.
 */
#include "Formats/Importers.h"
#include "Formats/MultiImageIO.h"
#include "Formats/VelIO.h"
#include "Model/VTAni.h"
#include "PeerDecode.h"
#include "Platform/ApngCodec.h"
#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace velto {

// The expected pixels come from a peer decoder and not from the source bitmap, because the
// conversions to grey, palette and bilevel have already changed the picture on disk.
TEST(Importers, PngOfEveryKindDecodesLikePillow)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(21, 13, 4), source));
    // The two arguments are the source path and the output folder. The palette files differ in
    // index size: 37 colours need 8-bit indexes, while 16 fit in 4 bits. The second one also makes
    // palette index 3 transparent, so transparency that comes from the palette and not from an
    // alpha channel is covered.
    const char* const script = R"(
import sys
from PIL import Image
src = Image.open(sys.argv[1])
folder = sys.argv[2]
src.save(folder + '/rgba8.png')
src.convert('RGB').save(folder + '/rgb8.png')
src.convert('L').save(folder + '/grey8.png')
src.convert('LA').save(folder + '/greyalpha8.png')
src.convert('RGB').convert('P', palette=Image.ADAPTIVE, colors=37).save(folder + '/palette.png')
p = src.convert('RGB').convert('P', palette=Image.ADAPTIVE, colors=16)
p.info['transparency'] = 3
p.save(folder + '/palette-trns.png', transparency=3)
src.convert('1').save(folder + '/bilevel.png')
)";
    ASSERT_TRUE(test::RunPillow(script, {source, folder}));
    // The PNG64 and PNG48 prefixes force RGBA and RGB with 16 bits a sample. Without them
    // ImageMagick may choose a smaller type, since the samples were widened from 8 bits and lose
    // nothing when narrowed again.
    ASSERT_EQ(test::RunTool("convert", {source, "-depth", "16", "PNG64:" + folder + "/rgba16.png"}), 0);
    ASSERT_EQ(test::RunTool("convert", {source, "-alpha", "off", "-depth", "16", "PNG48:" + folder + "/rgb16.png"}), 0);
    ASSERT_EQ(test::RunTool("convert",
                            {source, "-colorspace", "Gray", "-alpha", "off", "-depth", "16", folder + "/grey16.png"}),
              0);
    // One importer reads the ten files in turn, so anything kept from an earlier file would show
    // up as a difference in a later one.
    TImportPng importer;
    for (const char* name :
         {"rgba8", "rgb8", "grey8", "greyalpha8", "palette", "palette-trns", "bilevel", "grey16", "rgba16", "rgb16"}) {
        SCOPED_TRACE(name);
        const QString path = folder + "/" + name + ".png";
        const auto ours = importer.Import(path);
        // Pillow reads 16-bit grey as 32-bit integers it cannot show; ImageMagick
        // scales 16-bit samples to 8 bits as libpng does.
        const bool deep = QByteArray(name).endsWith("16");
        // The names ending in 16 (grey16, rgba16 and rgb16) go to ImageMagick, the other seven to
        // Pillow.
        const auto peer = deep ? test::MagickDecode(path) : test::PillowDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        // Reducing 16 bits to 8 can round differently in two decoders, so one step is allowed
        // there. The remaining files have samples of 8 bits or fewer and must match exactly.
        EXPECT_LE(test::MaxChannelDifference(*ours, *peer), deep ? 1 : 0);
    }
}

TEST(Importers, EachImporterReadsItsFormat)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    const TGPBitmap original = test::SmoothPicture(48, 40, false);
    ASSERT_TRUE(test::SavePng(original, source));
    QByteArray ignored;
    ASSERT_EQ(test::RunTool("opj_compress", {"-i", source, "-o", folder + "/a.jp2"}, &ignored), 0);
    ASSERT_EQ(test::RunTool("opj_compress", {"-i", source, "-o", folder + "/a.j2k"}, &ignored), 0);
    ASSERT_EQ(test::RunTool("convert", {source, "-colors", "200", folder + "/a.xpm"}), 0);
    ASSERT_EQ(test::RunTool("convert", {source, folder + "/a.tif"}), 0);
    ASSERT_EQ(test::RunTool("convert", {source, "-quality", "92", folder + "/a.jpg"}), 0);
    ASSERT_EQ(test::RunTool("convert", {source, folder + "/a.gif"}), 0);
    // The importers are held as TImport pointers so that one loop can drive them. a.gif is listed
    // twice: once for the importer of a single GIF frame, once for the general one, which other
    // tests also give JPEG, PNG and TIFF files.
    const struct {
        const char* File;
        std::shared_ptr<TImport> Importer;
        bool Lossless;
    } cases[] = {
        {"a.jp2", std::make_shared<TImportJpeg2000>(), true}, {"a.j2k", std::make_shared<TImportJpeg2000>(), true},
        {"a.xpm", std::make_shared<TImportXPM>(), false},     {"a.tif", std::make_shared<TImportTiff>(), true},
        {"a.jpg", std::make_shared<TImportJpeg>(), false},    {"a.gif", std::make_shared<TImportGifFrame>(), false},
        {"a.gif", std::make_shared<TImportGeneral>(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = folder + "/" + c.File;
        const auto ours = c.Importer->Import(path);
        ASSERT_TRUE(ours);
        // A lossless file must return the original pixels. In the others the pixels on disk
        // already differ from the original, through JPEG compression or the reduction to a limited
        // set of colours, so ImageMagick's reading of the same file is the reference, with one
        // step of rounding allowed.
        if (c.Lossless) {
            EXPECT_TRUE(test::SameArgb(*ours, original));
        } else {
            const auto peer = test::MagickDecode(path);
            ASSERT_TRUE(peer);
            EXPECT_LE(test::MaxChannelDifference(*ours, *peer), 1);
        }
    }
    // Importers of another format refuse the file.
    EXPECT_FALSE(TImportJpeg2000().Import(folder + "/a.tif"));
    EXPECT_FALSE(TImportGifFrame().Import(folder + "/a.png"));
    EXPECT_FALSE(TImportPngFrame().Import(folder + "/a.gif"));
    EXPECT_FALSE(TImportPng().Import(folder + "/missing.png"));
}

TEST(Importers, PortraitJpegImportsUpright)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(30, 20, false), source));
    const QString path = folder + "/portrait.jpg";
    // ImageMagick's -orient writes the EXIF tag when the file carries an EXIF profile;
    // Pillow writes the tag directly.
    const char* const script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
exif = Image.Exif()
exif[274] = 6
im.save(sys.argv[2], exif=exif.tobytes(), quality=95)
)";
    // EXIF tag 274 is the orientation, and the value 6 means that the stored picture has to be
    // turned 90 degrees clockwise for viewing. The file therefore holds 30 x 20 pixels, but the
    // import has to be 20 x 30.
    ASSERT_TRUE(test::RunPillow(script, {source, path}));
    const auto ours = TImportJpeg().Import(path);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->GetWidth(), 20);
    EXPECT_EQ(ours->GetHeight(), 30);
    // ImageMagick applies the orientation only when told to; without the option the peer would
    // stay 30 x 20 and could not be compared.
    const auto peer = test::MagickDecode(path, {"-auto-orient"});
    ASSERT_TRUE(peer);
    EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
}

// The box is a hint for a cheaper decode, not an exact output size: the result may be larger than
// the box, but not smaller than the picture fitted into it, unless full size is already smaller.
TEST(Importers, JpegFittedToABoxDecodesAtTheSmallestCoveringScale)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(800, 400, false), source));
    // Pillow's draft asks the decoder for the same reduced scale; its 1/8 is ours.
    const char* const script = R"(
import sys
from PIL import Image
folder = sys.argv[2]
im = Image.open(sys.argv[1]).convert('RGB')
im.save(folder + '/wide.jpg', quality=90)
exif = Image.Exif()
exif[274] = 6
im.save(folder + '/side.jpg', exif=exif.tobytes(), quality=90)
draft = Image.open(folder + '/wide.jpg')
draft.draft('RGB', (100, 50))
draft.convert('RGBA').save(folder + '/eighth.png')
)";
    ASSERT_TRUE(test::RunPillow(script, {source, folder}));
    // Example for the box 150 x 600: 150/800 = 0.1875 is tighter than 600/400, so the fit is 150 x
    // 75. At 1/8 the picture is 100 x 50, which is too small; at 2/8 it is 200 x 100, which covers
    // the fit. The box 799 x 400 misses full size by one pixel and still needs 8/8. A box of 2000
    // x 2000 does not enlarge the picture, and a default QSize, which is -1 x -1, sets no limit.
    struct TCase {
        const char* File;
        QSize Box;
        QSize Decoded;
    };
    // The fit of 800 x 400 into the box, then the smallest n/8 at least that large.
    for (const TCase& c : {TCase{"wide.jpg", {100, 100}, {100, 50}}, TCase{"wide.jpg", {150, 600}, {200, 100}},
                           TCase{"wide.jpg", {300, 150}, {300, 150}}, TCase{"wide.jpg", {799, 400}, {800, 400}},
                           TCase{"wide.jpg", {2000, 2000}, {800, 400}}, TCase{"wide.jpg", {}, {800, 400}},
                           // Upright the picture is 400 x 800; the box is upright too.
                           TCase{"side.jpg", {100, 200}, {100, 200}}, TCase{"side.jpg", {}, {400, 800}}}) {
        // A new importer for each case keeps the box of the previous case from having an effect.
        TImportJpeg importer;
        importer.FFitBox = c.Box;
        const auto ours = importer.Import(folder + "/" + c.File);
        ASSERT_TRUE(ours) << c.File;
        EXPECT_EQ(QSize(ours->GetWidth(), ours->GetHeight()), c.Decoded) << c.File << " " << c.Box.width();
    }
    // The general importer has to honour the box as well. Here the pixels are compared too, which
    // the size checks above do not do: a full decode shrunk afterwards could have the right size
    // but other values.
    TImportGeneral general;
    general.FFitBox = {100, 100};
    const auto ours = general.Import(folder + "/wide.jpg");
    const auto peer = TPngCodec::Decode(test::ReadAll(folder + "/eighth.png"));
    ASSERT_TRUE(ours && peer);
    EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
}

// FFrame counts from zero and starts at zero, as the first import relies on without setting it.
// The frames come from different seeds, so a wrong frame cannot pass for the right one.
TEST(Importers, FrameImportersTakeTheRequestedFrame)
{
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> frames = {test::RandomBitmap(5, 4, 1), test::RandomBitmap(5, 4, 2)};
    TApngTiming timing;
    QByteArray png;
    ASSERT_TRUE(TApngCodec::Save(frames, timing, png));
    ASSERT_TRUE(test::WriteAll(folder + "/a.png", png));
    TImportPngFrame importer;
    EXPECT_TRUE(test::SameArgb(*importer.Import(folder + "/a.png"), frames[0]));
    importer.FFrame = 1;
    EXPECT_TRUE(test::SameArgb(*importer.Import(folder + "/a.png"), frames[1]));
    // With two frames the valid numbers are 0 and 1. A number past the end is refused, not clamped
    // to the last frame.
    importer.FFrame = 2;
    EXPECT_FALSE(importer.Import(folder + "/a.png"));
    // The general decoder shows an animated PNG's default image.
    EXPECT_TRUE(test::SameArgb(*TImportPng().Import(folder + "/a.png"), frames[0]));
}

TEST(Importers, PicturesAboveThePixelCapAreRefusedBeforeDecoding)
{
    // 9000 x 9000 is 81 million pixels: within the bitmap limits, above the import cap.
    // Small files are given headers that announce that size.
    const QString folder = test::NewTempFolder();
    // A real 4 x 4 picture is the base for the patched files, so they stay tiny while their
    // headers announce 9000 x 9000.
    const QString source = folder + "/source.png";
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(4, 4, 1), source));
    // Writes a 16-bit value in either byte order and leaves the length of the data unchanged. 9000
    // is 0x2328, so it is stored as 23 28 when big is true and as 28 23 otherwise.
    auto put16 = [](QByteArray& data, qsizetype at, uint16_t v, bool big) {
        data[at] = char(big ? v >> 8 : v);
        data[at + 1] = char(big ? v : v >> 8);
    };

    QByteArray png = test::ReadAll(source);
    // PNG keeps width and height as 32-bit big-endian numbers at offsets 16 and 20. Each is
    // written as two halves: zero in the high half, then 9000 in the low half.
    put16(png, 16, 0, true);
    put16(png, 18, 9000, true);
    put16(png, 20, 0, true);
    put16(png, 22, 9000, true);

    ASSERT_EQ(test::RunTool("convert", {source, folder + "/a.gif"}), 0);
    QByteArray gif = test::ReadAll(folder + "/a.gif");
    // A GIF states its size twice, in little-endian order: the logical screen at offsets 6 and 8,
    // and the frame itself in its image descriptor. Both are patched so that they agree.
    put16(gif, 6, 9000, false);
    put16(gif, 8, 9000, false);
    // An image descriptor starts with 0x2C, followed by the left and top offsets, which are zero
    // here. The explicit length of 5 is needed because the pattern contains zero bytes, which
    // would otherwise end the string after its first byte. The frame's width and height follow at
    // offsets 5 and 7.
    const qsizetype descriptor = gif.indexOf(QByteArray("\x2C\x00\x00\x00\x00", 5));
    ASSERT_GT(descriptor, 0);
    put16(gif, descriptor + 5, 9000, false);
    put16(gif, descriptor + 7, 9000, false);

    // The byte order is fixed to little-endian because the parsing below assembles its numbers low
    // byte first.
    ASSERT_EQ(test::RunTool("convert", {source, "-endian", "LSB", folder + "/a.tif"}), 0);
    QByteArray tiff = test::ReadAll(folder + "/a.tif");
    const auto* t = reinterpret_cast<const uint8_t*>(tiff.constData());
    // Bytes 4 to 7 of a TIFF hold the offset of the first directory. It starts with a 16-bit entry
    // count, followed by entries of 12 bytes.
    const uint32_t ifd = t[4] | (t[5] << 8) | (t[6] << 16) | (uint32_t(t[7]) << 24);
    const int count = t[ifd] | (t[ifd + 1] << 8);
    for (int i = 0; i < count; ++i) {
        // For a directory at offset 8, entry 0 starts at 10 and entry 1 at 22. Within an entry the
        // tag comes first and the value is at offset 8.
        const qsizetype entry = qsizetype(ifd) + 2 + 12 * i;
        const int tag = t[entry] | (t[entry + 1] << 8);
        // Tags 256 and 257 are the image width and height. Writing 16 bits is enough whether the
        // value is stored as 16 or 32 bits: in little-endian order the low half comes first, and
        // the high half of the old value 4 is zero.
        if (tag == 256 || tag == 257)
            put16(tiff, entry + 8, 9000, false);
    }

    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {{"big.png", png}, {"big.gif", gif}, {"big.tif", tiff}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name;
        ASSERT_TRUE(test::WriteAll(path, c.Data));
        EXPECT_FALSE(TImportGeneral().Import(path));
    }
    const QString xpm = folder + "/big.xpm";
    // The four numbers of an XPM header are width, height, number of colours and characters per
    // pixel.
    ASSERT_TRUE(test::WriteAll(xpm, "/* XPM */\nstatic char *x[] = {\"9000 9000 1 1\", \". c red\"};\n"));
    EXPECT_FALSE(TImportXPM().Import(xpm));
}

// The comparison is exact, including the two spaces that end the apng text. A changed wording also
// has to be changed in the tests below that expect these messages.
TEST(Importers, ErrorTextsAreTheProgramsOwn)
{
    EXPECT_EQ(TImportGeneral().GetErrorText(), "Unknown file type!");
    EXPECT_EQ(TImportPng().GetErrorText(), "Invalid png file!");
    EXPECT_EQ(TImportJpeg().GetErrorText(), "Invalid jpg file!");
    EXPECT_EQ(TImportTiff().GetErrorText(), "Invalid tiff file!");
    EXPECT_EQ(TImportJpeg2000().GetErrorText(), "Invalid jpeg2000 file!");
    EXPECT_EQ(TImportXPM().GetErrorText(), "Invalid xpm file!");
    EXPECT_EQ(TImportGifFrame().GetErrorText(), "Invalid gif file!");
    EXPECT_EQ(TImportPngFrame().GetErrorText(), "Invalid apng file!  ");
}

TEST(Importers, BmpOfEveryDepthDecodesLikePillow)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(19, 7, 12), source));
    // A 19 x 7 picture has at most 133 colours, so the limit of 200 leaves room for them, while 16
    // is the most that a 4-bit file can index.
    const struct {
        const char* Name;
        QStringList Options;
        int BitCount;
    } cases[] = {
        {"1", {"-alpha", "off", "-type", "Bilevel"}, 1},
        {"4", {"-alpha", "off", "-colors", "16", "-type", "Palette"}, 4},
        {"8", {"-alpha", "off", "-colors", "200", "-type", "Palette"}, 8},
        {"24", {"-alpha", "off", "-type", "TrueColor"}, 24},
        {"32", {"-type", "TrueColorAlpha"}, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name + ".bmp";
        // Run-length compressed files are left out: the BMP reader takes uncompressed
        // and bit-field files.
        ASSERT_EQ(test::RunTool("convert", QStringList{source} + c.Options + QStringList{"-compress", "None", path}),
                  0);
        const QByteArray data = test::ReadAll(path);
        ASSERT_GT(data.size(), 30);
        // Offset 28 holds the bits per pixel in the BMP header. The check makes sure that
        // ImageMagick wrote the depth under test and did not choose another; the size check before
        // it keeps the index within the data.
        ASSERT_EQ(uint8_t(data[28]), c.BitCount);
        const auto ours = TImportBMP().Import(path);
        const auto peer = test::PillowDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
        // Below 32 bits these files carry no alpha, so the import has to fill in 255. The 32-bit
        // file must return the source with its alpha; this relies on RandomBitmap giving the same
        // pixels again for the same arguments.
        if (c.BitCount < 32)
            EXPECT_EQ(ours->GetPixel(0, 0) >> 24, 255u);
        else
            EXPECT_TRUE(test::SameArgb(*ours, test::RandomBitmap(19, 7, 12)));
    }
}

// Alpha is judged over the whole bitmap: if it is zero in every pixel, the picture is taken as
// opaque, but a single pixel with alpha makes the importer keep the values as they are.
TEST(Importers, BmpWithAllAlphaZeroImportsOpaque)
{
    const QString folder = test::NewTempFolder();
    TGPBitmap clear = test::RandomBitmap(6, 5, 3);
    for (int y = 0; y < clear.GetHeight(); ++y)
        for (int x = 0; x < clear.GetWidth(); ++x)
            clear.ScanLine(y)[x] &= 0x00FFFFFFu;
    // A clone is changed, so that clear still has zero alpha throughout. The alpha of 1 at (2, 2)
    // is the smallest value that counts as used.
    TGPBitmap oneAlpha = clear.Clone();
    oneAlpha.SetPixel(2, 2, oneAlpha.GetPixel(2, 2) | 0x01000000u);
    for (const TGPBitmap* bitmap : {&clear, &oneAlpha}) {
        QByteArray bmp;
        ASSERT_TRUE(TBmpCodec::Encode(*bitmap, bmp));
        ASSERT_TRUE(test::WriteAll(folder + "/a.bmp", bmp));
        const auto ours = TImportBMP().Import(folder + "/a.bmp");
        ASSERT_TRUE(ours);
        if (bitmap == &clear) {
            // The first and last pixels of the 6 x 5 bitmap stand for the rest: the colour is kept
            // and alpha becomes 255.
            EXPECT_EQ(ours->GetPixel(0, 0), clear.GetPixel(0, 0) | 0xFF000000u);
            EXPECT_EQ(ours->GetPixel(5, 4), clear.GetPixel(5, 4) | 0xFF000000u);
        } else {
            EXPECT_TRUE(test::SameArgb(*ours, oneAlpha));
        }
    }
    EXPECT_EQ(TImportBMP().GetErrorText(), "Invalid bmp file!");
    EXPECT_FALSE(TImportBMP().Import(folder + "/missing.bmp"));
}

TEST(Importers, FailuresShowTheErrorTextOnlyWhenVerbose)
{
    const QString folder = test::NewTempFolder();
    const QString garbage = folder + "/garbage.bin";
    // The file exists and can be read, but 300 times the letter x matches no signature, so it is
    // the content that is refused.
    ASSERT_TRUE(test::WriteAll(garbage, QByteArray(300, 'x')));
    const struct {
        const char* Name;
        std::shared_ptr<TImport> Importer;
        const char* Text; // none: the caller reports a picture that does not decode
    } cases[] = {
        {"bmp", std::make_shared<TImportBMP>(), "Invalid bmp file!"},
        {"jpeg", std::make_shared<TImportJpeg>(), "Invalid jpg file!"},
        {"jpeg2000", std::make_shared<TImportJpeg2000>(), "Invalid jpeg2000 file!"},
        {"xpm", std::make_shared<TImportXPM>(), "Invalid xpm file!"},
        {"gif", std::make_shared<TImportGifFrame>(), "Invalid gif file!"},
        {"apng", std::make_shared<TImportPngFrame>(), "Invalid apng file!  "},
        {"ico", std::make_shared<TImportIco>(), "Invalid icon file!"},
        {"cur", std::make_shared<TImportCur>(), "Invalid cursor file!"},
        {"ani", std::make_shared<TImportAni>(), "Invalid animated cursor file!"},
        {"vel", std::make_shared<TImportVel>(), "Invalid Velto image file!"},
        {"png", std::make_shared<TImportPng>(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool verbose : {true, false}) {
            // No importer is handed this object, yet the messages arrive in it, so it has to be
            // constructed before Import. A new one for each pass starts with an empty list.
            TScriptedDialogService dialogs;
            c.Importer->FVerbose = verbose;
            EXPECT_FALSE(c.Importer->Import(garbage));
            // A case without a text has to stay silent even when verbose is on.
            if (!verbose || !c.Text) {
                EXPECT_TRUE(dialogs.Messages.empty());
                continue;
            }
            ASSERT_EQ(dialogs.Messages.size(), 1u);
            EXPECT_EQ(dialogs.Messages[0].Message, c.Text);
            EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
        }
    }
    // A file that cannot be read is reported by the general decoder too.
    TScriptedDialogService dialogs;
    // FVerbose is not set here and a message is still expected, so importers start out verbose.
    EXPECT_FALSE(TImportTiff().Import(folder + "/missing.tif"));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "Invalid tiff file!");
}

TEST(Importers, LayeredImagesImportTheirPreview)
{
    const QString folder = test::NewTempFolder();
    TVelLayer layer;
    // The layer and the preview come from different seeds, so the comparison shows that the stored
    // preview is returned and not a picture made from the layer.
    layer.Bitmap = test::RandomBitmap(8, 8, 5);
    layer.Name = "Layer 1";
    const TGPBitmap preview = test::RandomBitmap(8, 8, 6);
    for (const bool withPreview : {true, false}) {
        SCOPED_TRACE(withPreview);
        const QString path = folder + (withPreview ? "/with.vel" : "/without.vel");
        {
            // The inner scope closes the file, which writes out buffered data before the importer
            // opens the same path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(TVelIO::WriteLayers(file, {layer}, 0, withPreview ? &preview : nullptr));
        }
        TScriptedDialogService dialogs;
        const auto imported = TImportVel().Import(path);
        if (withPreview) {
            ASSERT_TRUE(imported);
            EXPECT_TRUE(test::SameArgb(*imported, preview));
            EXPECT_TRUE(dialogs.Messages.empty());
        } else {
            // Without a preview the import fails and says so, although the layer's pixels are in
            // the file; nothing is composed from the layers as a substitute.
            EXPECT_FALSE(imported);
            ASSERT_EQ(dialogs.Messages.size(), 1u);
            EXPECT_EQ(dialogs.Messages[0].Message, "Invalid Velto image file!");
        }
    }
}

TEST(Importers, IconsAndCursorsImportTheirFirstFrame)
{
    const QString folder = test::NewTempFolder();
    const TGPBitmap small = test::RandomBitmap(16, 16, 21);
    const TGPBitmap large = test::RandomBitmap(256, 256, 22);
    ASSERT_TRUE(test::SavePng(small, folder + "/16.png"));
    ASSERT_TRUE(test::SavePng(large, folder + "/256.png"));
    // The 16 x 16 frame comes first in the file; the 256 x 256 one is stored as PNG.
    ASSERT_EQ(test::RunTool("icotool", {"-c", "-o", folder + "/a.ico", folder + "/16.png", "-r", folder + "/256.png"}),
              0);
    ASSERT_EQ(
        test::RunTool("icotool", {"-c", "--cursor", "-X", "3", "-Y", "4", "-o", folder + "/a.cur", folder + "/16.png"}),
        0);
    RegisterDocumentFormats();
    // The icon document keeps its frames in viewing order (deepest, then largest
    // first), so its first frame is the 256 x 256 one.
    const auto icon = TImportIco().Import(folder + "/a.ico");
    ASSERT_TRUE(icon);
    EXPECT_EQ(test::MaxChannelDifference(*icon, large), 0);
    const auto cursor = TImportCur().Import(folder + "/a.cur");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(test::MaxChannelDifference(*cursor, small), 0);

    TVTAni ani;
    // The two frames differ in their seed, so the comparison below fails if the second frame is
    // imported in place of the first.
    ani.GetImage(ani.AddNewImage(16, 16, bc32Bits))->FBitmap = small;
    ani.GetImage(ani.AddNewImage(16, 16, bc32Bits))->FBitmap = test::RandomBitmap(16, 16, 23);
    ASSERT_TRUE(ani.SaveToFile(folder + "/a.ani"));
    const auto first = TImportAni().Import(folder + "/a.ani");
    ASSERT_TRUE(first);
    EXPECT_EQ(test::MaxChannelDifference(*first, small), 0);

    TScriptedDialogService dialogs;
    // A PNG is refused by the icon importer although icons may contain PNG frames, as a.ico does.
    // The messages are checked in the order of the two calls.
    EXPECT_FALSE(TImportIco().Import(folder + "/16.png"));
    EXPECT_FALSE(TImportCur().Import(folder + "/missing.cur"));
    ASSERT_EQ(dialogs.Messages.size(), 2u);
    EXPECT_EQ(dialogs.Messages[0].Message, "Invalid icon file!");
    EXPECT_EQ(dialogs.Messages[1].Message, "Invalid cursor file!");
}

} // namespace velto
