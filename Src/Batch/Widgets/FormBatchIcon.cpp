/*
 * Lets the user choose sizes and colour depths in a grid, with optional sharpening, hot spot and
 * overlay images, and runs the batch icon job with them. The table is the single store of the
 * chosen formats: presets, clicks and added columns write it through SetText, and AdditionalCheck,
 * Formats and the destructor read it through GetText. FormCreate fills it from the settings by
 * TFormatGrid::Parse, and the destructor saves it by TFormatGrid::Store. Handlers that change a
 * format cell call RefreshOKEnabling afterwards, since OK needs at least one chosen format.
 */
#include "Batch/Widgets/FormBatchIcon.h"

#include "Batch/Widgets/FormBatchHotSpot.h"
#include "Batch/Widgets/FormNewCol.h"
#include "Services/Core/Language.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace velto {

// Cells run column by column, six to a column: the header, then the 32, 24, 8, 4 and 1 bit rows,
// with "x" for a chosen format. The first column holds the row labels. The marks equal those of
// WindowsPreset.
const char* TfrmBatchIconSettings::DefaultGrid =
    " ,32,24,8,4,1,16,x, ,x,x, ,20,x, , , , ,24,x, , , , ,32,x, ,x,x, ,40,x, , , , ,48,x, ,x, , ,64,x, , , , ,"
    "128, , , , , ,256,x, , , , ,512, , , , , ,1024, , , , , ,";

namespace {

// A size at index i belongs to grid column i + 1, because column 0 holds the labels. Parse and
// ColumnOfSize both rely on this order, so inserting a size here shifts the columns of stored
// grids.
const std::array<int, 11> BuiltInSizes = {16, 20, 24, 32, 40, 48, 64, 128, 256, 512, 1024};
// Row r of the grid is RowBits[r - 1]. Stored grids keep only the position of each mark, so a new
// order here would give saved choices another depth.
const std::array<TBitCount, 5> RowBits = {bc32Bits, bc24Bits, bc8Bits, bc4Bits, bc1Bit};

// The cells a preset chooses: (column size, row) pairs by built-in position.
struct TPresetCell {
    int Size;
    TBitCount Bits;
};
const std::vector<TPresetCell> WindowsPreset = {
    {16, bc32Bits}, {16, bc8Bits},  {16, bc4Bits},  {20, bc32Bits}, {24, bc32Bits}, {32, bc32Bits}, {32, bc8Bits},
    {32, bc4Bits},  {40, bc32Bits}, {48, bc32Bits}, {48, bc8Bits},  {64, bc32Bits}, {256, bc32Bits}};
const std::vector<TPresetCell> MacPreset = {{16, bc32Bits},  {16, bc8Bits},   {16, bc4Bits},   {32, bc32Bits},
                                            {32, bc8Bits},   {32, bc4Bits},   {48, bc32Bits},  {48, bc8Bits},
                                            {128, bc32Bits}, {256, bc32Bits}, {512, bc32Bits}, {1024, bc32Bits}};
const std::vector<TPresetCell> CursorPreset = {{32, bc32Bits}, {48, bc32Bits}, {64, bc32Bits}, {128, bc32Bits}};

// Gives the row below the header, so bc8Bits at index 2 becomes row 3. A depth not in RowBits
// falls back to row 1.
int RowOf(TBitCount Bits)
{
    for (size_t i = 0; i < RowBits.size(); ++i)
        if (RowBits[i] == Bits)
            return int(i) + 1;
    return 1;
}

// 48 at index 5 becomes column 6. A size outside the table falls back to column 1, so a preset
// entry must use a built-in size or its mark lands under 16.
int ColumnOfSize(int Size)
{
    for (size_t i = 0; i < BuiltInSizes.size(); ++i)
        if (BuiltInSizes[i] == Size)
            return int(i) + 1;
    return 1;
}

TFileFilter Filter(const char* Key, const char* Text, const char* Shown, const QStringList& Patterns)
{
    return {Lang.ReadMessage(QLatin1String(Key), QLatin1String(Text)) + QLatin1String(Shown), Patterns};
}

} // namespace

// Reads a header as width and height: "48" gives 48 by 48, "48x32" gives 48 by 32. Text that is
// not a number, a third part or a side outside 1 to 1024 gives nullopt, which makes Parse drop an
// added column and Formats skip it.
std::optional<std::pair<int, int>> TFormatGrid::SizeOf(const QString& Header)
{
    const QStringList parts = Header.split(QLatin1Char('x'));
    if (parts.size() > 2)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts[0].toInt(&okWidth);
    const int height = parts.size() == 2 ? parts[1].toInt(&okHeight) : width;
    if (parts.size() == 1)
        okHeight = okWidth;
    if (!okWidth || !okHeight || width < 1 || width > 1024 || height < 1 || height > 1024)
        return std::nullopt;
    return std::make_pair(width, height);
}

// Rebuilds the columns from the stored text, whatever its length or contents. The result has every
// built-in column and those added columns whose header is a valid size, so it can be shorter than
// ColumnCount.
std::vector<QStringList> TFormatGrid::Parse(const QString& Stored, int ColumnCount)
{
    const QStringList cells = Stored.split(QLatin1Char(','));
    const auto cell = [&](int Column, int Row) {
        // With six rows, column 4 and row 3 give index 27, the 8 bit cell of size 32 in the
        // default grid. A text that ends early reads as unchosen cells.
        const qsizetype at = qsizetype(Column) * Rows + Row;
        return at < cells.size() ? cells[at] : QStringLiteral(" ");
    };
    const int count = std::clamp(ColumnCount, BuiltInColumns, BuiltInColumns + MaxAddedColumns);
    std::vector<QStringList> columns;
    for (int column = 0; column < count; ++column) {
        QStringList values;
        for (int row = 0; row < Rows; ++row) {
            if (row == 0 && column > 0 && column < BuiltInColumns)
                values << QString::number(BuiltInSizes[size_t(column - 1)]);
            else if (row == 0 || column == 0)
                values << cell(column, row);
            else
                values << (cell(column, row) == QLatin1String("x") ? QStringLiteral("x") : QStringLiteral(" "));
        }
        // Later columns are still read from their own stored position, so dropping one does not
        // shift the rest.
        if (column >= BuiltInColumns && !SizeOf(values[0]))
            continue;
        columns.push_back(values);
    }
    return columns;
}

// Writes the layout that Parse reads, column by column. Values are not escaped, so they must hold
// no comma, and each column must have exactly Rows values or the ones after it shift.
QString TFormatGrid::Store(const std::vector<QStringList>& Columns)
{
    QString stored;
    for (const QStringList& column : Columns)
        for (const QString& value : column)
            stored += value + QLatin1Char(',');
    return stored;
}

TfrmBatchIcon::TfrmBatchIcon() : TfrmBatchBase(QStringLiteral("frmBatchIcon"))
{
    setWindowTitle(QStringLiteral("Batch Create Icons or Cursors"));
    setMinimumSize(400, 587);
    resize(680, 587);

    grpFormats = new QGroupBox(QStringLiteral(" Image formats "), this);
    grpFormats->setObjectName(QStringLiteral("grpFormats"));
    auto* formats = new QGridLayout(grpFormats);
    grdFormats = new QTableWidget(TFormatGrid::Rows, TFormatGrid::BuiltInColumns, grpFormats);
    grdFormats->setObjectName(QStringLiteral("grdFormats"));
    grdFormats->horizontalHeader()->hide();
    grdFormats->verticalHeader()->hide();
    grdFormats->horizontalHeader()->setDefaultSectionSize(30);
    grdFormats->verticalHeader()->setDefaultSectionSize(16);
    grdFormats->verticalHeader()->setMinimumSectionSize(16);
    // Qt's own editing and selection stay off: clicks change cells through grdFormatsClick, and
    // the chosen column is tracked in SelCol.
    grdFormats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFormats->setSelectionMode(QAbstractItemView::NoSelection);
    grdFormats->setFocusPolicy(Qt::StrongFocus);
    grdFormats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdFormats->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdFormats->setFixedHeight(16 * TFormatGrid::Rows + 2 * grdFormats->frameWidth() + 18);
    grdFormats->setContextMenuPolicy(Qt::CustomContextMenu);
    formats->addWidget(grdFormats, 0, 0, 1, 6);
    SpeedButton1 = new QToolButton(grpFormats);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral(">"));
    SpeedButton1->setAutoRaise(true);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    formats->addWidget(SpeedButton1, 0, 6, Qt::AlignTop);
    PopupActionBar1 = new QMenu(this);
    PopupActionBar1->setObjectName(QStringLiteral("PopupActionBar1"));
    actAdd = PopupActionBar1->addAction(QStringLiteral("Add New Size"));
    actAdd->setObjectName(QStringLiteral("actAdd"));
    actDel = PopupActionBar1->addAction(QStringLiteral("Delete Selected Size"));
    actDel->setObjectName(QStringLiteral("actDel"));
    btnClr = new QPushButton(QStringLiteral("Cl&ear"), grpFormats);
    btnClr->setObjectName(QStringLiteral("btnClr"));
    btnWinIco = new QPushButton(QStringLiteral("&Windows Icon"), grpFormats);
    btnWinIco->setObjectName(QStringLiteral("btnWinIco"));
    btnMacIco = new QPushButton(QStringLiteral("&Macintosh Icon"), grpFormats);
    btnMacIco->setObjectName(QStringLiteral("btnMacIco"));
    btnCur = new QPushButton(QStringLiteral("Windows C&ursor"), grpFormats);
    btnCur->setObjectName(QStringLiteral("btnCur"));
    btnHotSpot = new QPushButton(QStringLiteral("&Hot Spot"), grpFormats);
    btnHotSpot->setObjectName(QStringLiteral("btnHotSpot"));
    int column = 0;
    for (QPushButton* button : {btnClr, btnWinIco, btnMacIco, btnCur, btnHotSpot}) {
        // As an auto-default button in a dialog, a focused one would take Enter, which is meant to
        // act as OK.
        button->setAutoDefault(false);
        formats->addWidget(button, 1, column++);
    }
    cbSharpen = new QCheckBox(QStringLiteral("&Sharpen after resize"), grpFormats);
    cbSharpen->setObjectName(QStringLiteral("cbSharpen"));
    barSharpen = new QSlider(Qt::Horizontal, grpFormats);
    barSharpen->setObjectName(QStringLiteral("barSharpen"));
    barSharpen->setRange(1, 3);
    barSharpen->setValue(1);
    barSharpen->setPageStep(1);
    barSharpen->setTickPosition(QSlider::TicksBelow);
    barSharpen->setEnabled(false);
    formats->addWidget(cbSharpen, 2, 0, 1, 2);
    formats->addWidget(barSharpen, 2, 2, 1, 2);
    FExtraLayout->addWidget(grpFormats);

    grpBack = new QGroupBox(QStringLiteral(" Merge Image "), this);
    grpBack->setObjectName(QStringLiteral("grpBack"));
    auto* back = new QGridLayout(grpBack);
    cbBack = new QCheckBox(QStringLiteral("&Background"), grpBack);
    cbBack->setObjectName(QStringLiteral("cbBack"));
    edtBack = new QLineEdit(grpBack);
    edtBack->setObjectName(QStringLiteral("edtBack"));
    btnBack = new QPushButton(QStringLiteral("..."), grpBack);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    cbFore = new QCheckBox(QStringLiteral("Fo&reground"), grpBack);
    cbFore->setObjectName(QStringLiteral("cbFore"));
    edtFore = new QLineEdit(grpBack);
    edtFore->setObjectName(QStringLiteral("edtFore"));
    btnFore = new QPushButton(QStringLiteral("..."), grpBack);
    btnFore->setObjectName(QStringLiteral("btnFore"));
    for (QPushButton* button : {btnBack, btnFore}) {
        button->setAutoDefault(false);
        button->setFixedWidth(32);
    }
    back->addWidget(cbBack, 0, 0);
    back->addWidget(edtBack, 0, 1);
    back->addWidget(btnBack, 0, 2);
    back->addWidget(cbFore, 1, 0);
    back->addWidget(edtFore, 1, 1);
    back->addWidget(btnFore, 1, 2);
    back->setColumnStretch(1, 1);
    FExtraLayout->addWidget(grpBack);

    // A press comes before the click and is sent for the right button too, so the column under the
    // pointer is already selected when the context menu opens, and actDel applies to it.
    connect(grdFormats, &QTableWidget::cellPressed, this, [this](int, int Column) { SelectCol(Column); });
    connect(grdFormats, &QTableWidget::cellClicked, this,
            [this](int Row, int Column) { grdFormatsClick(Row, Column); });
    connect(grdFormats, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupActionBar1->popup(grdFormats->viewport()->mapToGlobal(At)); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { PopupActionBar1->popup(QCursor::pos()); });
    connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
    connect(actDel, &QAction::triggered, this, [this] { actDelExecute(); });
    connect(btnClr, &QPushButton::clicked, this, [this] { btnClrClick(); });
    connect(btnWinIco, &QPushButton::clicked, this, [this] { Preset(0); });
    connect(btnMacIco, &QPushButton::clicked, this, [this] { Preset(1); });
    connect(btnCur, &QPushButton::clicked, this, [this] { Preset(2); });
    connect(btnHotSpot, &QPushButton::clicked, this, [this] { btnHotSpotClick(); });
    connect(cbSharpen, &QCheckBox::toggled, this, [this] { SharpenChange(); });
    connect(barSharpen, &QSlider::valueChanged, this, [this] { SharpenChange(); });
    connect(cbBack, &QCheckBox::toggled, this, [this](bool On) {
        edtBack->setEnabled(On);
        btnBack->setEnabled(On);
    });
    connect(cbFore, &QCheckBox::toggled, this, [this](bool On) {
        edtFore->setEnabled(On);
        btnFore->setEnabled(On);
    });
    connect(btnBack, &QPushButton::clicked, this, [this] { ChooseOverlay(edtBack); });
    connect(btnFore, &QPushButton::clicked, this, [this] { ChooseOverlay(edtFore); });
    connect(cmbOutput, &QComboBox::currentIndexChanged, this, [this] { cmbOutputChange(); });
    for (QObject* part : std::initializer_list<QObject*>{grpFormats, actAdd, actDel, btnClr, btnWinIco, btnMacIco,
                                                         btnCur, btnHotSpot, cbSharpen, grpBack, cbBack, cbFore})
        Components().Add(part);
}

TfrmBatchIcon::~TfrmBatchIcon()
{
    if (Setting) {
        Setting->FileType = cmbOutput->currentIndex();
        Setting->Folder = edtDir->text();
        std::vector<QStringList> columns;
        for (int column = 0; column < ColumnCount(); ++column) {
            QStringList values;
            for (int row = 0; row < TFormatGrid::Rows; ++row)
                values << GetText(column, row);
            columns.push_back(values);
        }
        // Count and grid text belong together: Parse uses the count to decide how many columns to
        // read.
        Setting->ColumnNumber1 = ColumnCount();
        Setting->FormatGrid = TFormatGrid::Store(columns);
        Setting->UseForeground = cbFore->isChecked();
        Setting->UseBackground = cbBack->isChecked();
        Setting->Foreground = edtFore->text();
        Setting->Background = edtBack->text();
    }
    FreeSizeSetting();
}

void TfrmBatchIcon::FormCreate()
{
    TfrmBatchBase::FormCreate();
    FSharpen = slNone;
    Setting = std::make_unique<TfrmBatchIconSettings>();
    SupportedFileTypes = {ftIco,     ftCur,     ftAni,       ftBmp, ftJpg,  ftPng, ftGif,
                          ftMacIcon, ftJpg2000, ftJpg2000CS, ftVel, ftTiff, ftXpm, ftApng};
    OpenFilters = {
        Filter("msgAllImg", "All Image Formats",
               " (*.vel;*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.xpm;*.pm;*.jp2;*.j2k;*.tif;*.tiff;*.apng;*.ico;*.icns;*.cur;*."
               "ani)",
               {"*.vel", "*.bmp", "*.jpg", "*.jpeg", "*.png", "*.gif", "*.xpm", "*.pm", "*.jp2", "*.j2k", "*.tif",
                "*.tiff", "*.apng", "*.ico", "*.icns", "*.cur", "*.ani"}),
        Filter("msgVel", "Velto Image", " (*.vel)", {"*.vel"}),
        Filter("msgBmp", "Bitmap Image", " (*.bmp)", {"*.bmp"}),
        Filter("msgJpg", "Jpg Image", " (*.jpg, *.jpeg)", {"*.jpg", "*.jpeg"}),
        Filter("msgPng", "Portable Network Graphic", " (*.png)", {"*.png"}),
        Filter("msgGif", "Gif Image", " (*.gif)", {"*.gif"}),
        Filter("msgXpm", "Xpm Image", " (*.xpm, *.pm)", {"*.xpm", "*.pm"}),
        Filter("msgJpg2000", "Jpeg 2000 Image", " (*.jp2;*.j2k)", {"*.jp2", "*.j2k"}),
        Filter("msgTiff", "Tagged Image File Format", " (*.tif;*.tiff)", {"*.tif", "*.tiff"}),
        Filter("msgApng", "Animated Portable Network Graphic", " (*.png;*.apng)", {"*.png", "*.apng"}),
        Filter("msgIco", "Windows Icon", " (*.ico)", {"*.ico"}),
        Filter("msgMacIcon", "Macintosh Icon", " (*.icns)", {"*.icns"}),
        Filter("msgCur", "Windows Cursor", " (*.cur)", {"*.cur"}),
        Filter("msgAni", "Animated Cursor", " (*.ani)", {"*.ani"}),
    };
    {
        // Adding the first item moves the index from -1 to 0 and would call cmbOutputChange; the
        // signals are held back and the handler runs once after the block.
        const QSignalBlocker quiet(cmbOutput);
        // Other code depends on the order of these items: Kinds in OkClicked maps the index to a
        // file type, Preset passes its own number as the index, and cmbOutputChange takes 2 and
        // above as cursors.
        cmbOutput->addItem(Lang.ReadMessage(QStringLiteral("msgIco"), QStringLiteral("Windows Icon")) +
                           QStringLiteral(" (*.ico)"));
        cmbOutput->addItem(Lang.ReadMessage(QStringLiteral("msgMacIcon"), QStringLiteral("Macintosh Icon")) +
                           QStringLiteral(" (*.icns)"));
        cmbOutput->addItem(Lang.ReadMessage(QStringLiteral("msgCur"), QStringLiteral("Windows Cursor")) +
                           QStringLiteral(" (*.cur)"));
        cmbOutput->addItem(Lang.ReadMessage(QStringLiteral("msgAni"), QStringLiteral("Animated Cursor")) +
                           QStringLiteral(" (*.ani)"));
        const int stored = Setting->FileType;
        cmbOutput->setCurrentIndex(stored >= 0 && stored < 4 ? stored : 0);
    }
    cmbOutputChange();
    edtDir->setText(Setting->Folder);

    const std::vector<QStringList> columns = TFormatGrid::Parse(Setting->FormatGrid, Setting->ColumnNumber1);
    // Drops the constructor's columns so that the table gets exactly the parsed ones. Each is
    // inserted before its cells are set, because SetText ignores a column beyond the current
    // count.
    grdFormats->setColumnCount(0);
    for (const QStringList& values : columns) {
        const int index = grdFormats->columnCount();
        grdFormats->insertColumn(index);
        for (int row = 0; row < TFormatGrid::Rows; ++row)
            SetText(index, row, values[row]);
    }
    cbFore->setChecked(Setting->UseForeground);
    cbBack->setChecked(Setting->UseBackground);
    // setChecked sends toggled only on a change, so a box that stays unticked would leave its edit
    // and button enabled. Sending it by hand brings both pairs in line.
    for (QCheckBox* box : {cbFore, cbBack})
        emit box->toggled(box->isChecked());
    edtFore->setText(Setting->Foreground);
    edtBack->setText(Setting->Background);

    SelectCol(-1);
    const QString bits = Lang.ReadMessage(QStringLiteral("msgBits"), QStringLiteral("%i1 bits"));
    // The label column is rewritten over the parsed text, so labels follow the current language
    // and not the one in use when the grid was saved.
    SetText(0, 0, QStringLiteral(" "));
    for (int row = 1; row <= 4; ++row)
        SetText(0, row, QString(bits).replace(QStringLiteral("%i1"), QString::number(int(RowBits[size_t(row - 1)]))));
    SetText(0, 5, Lang.ReadMessage(QStringLiteral("msgBit"), QStringLiteral("1 bit")));
    // The hot spot, like the sharpening level, is not among the values the destructor saves and
    // starts afresh each time.
    FHotSpotUnit = uPixel;
    FHotSpot = {0, 0};
    // Columns are as wide as their header needs, at least the designed 50, 30 and 60.
    const QFontMetrics metrics(grdFormats->font());
    for (int index = 0; index < ColumnCount(); ++index) {
        const int designed = index == 0 ? 50 : index < TFormatGrid::BuiltInColumns ? 30 : 60;
        int needed = 0;
        for (int row = 0; row < (index == 0 ? TFormatGrid::Rows : 1); ++row)
            needed = std::max(needed, metrics.horizontalAdvance(GetText(index, row)) + 10);
        grdFormats->setColumnWidth(index, std::max(designed, needed));
    }
    edtDirChange();
}

int TfrmBatchIcon::ColumnCount() const
{
    return grdFormats->columnCount();
}

// Reads the value kept under Qt::UserRole, as format cells show no text. A cell without an item
// gives an empty string, which is neither "x" nor " ".
QString TfrmBatchIcon::GetText(int Column, int Row) const
{
    const QTableWidgetItem* item = grdFormats->item(Row, Column);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Stores the value and paints the cell to match, so callers need not set colours. Takes the column
// first, the reverse of QTableWidget. Positions outside the table are ignored.
void TfrmBatchIcon::SetText(int Column, int Row, const QString& Text)
{
    if (Column < 0 || Column >= ColumnCount() || Row < 0 || Row >= TFormatGrid::Rows)
        return;
    QTableWidgetItem* item = grdFormats->item(Row, Column);
    // Items are made on first use and belong to the table after setItem. Enabled is their only
    // flag, so cells take clicks but can't be selected or edited.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grdFormats->setItem(Row, Column, item);
    }
    item->setData(Qt::UserRole, Text);
    const QPalette& colours = palette();
    if (Row > 0 && Column > 0) {
        // A chosen format is a dark cell; data cells show no text.
        item->setText(QString());
        item->setBackground(Text == QLatin1String("x") ? colours.color(QPalette::Dark) : colours.color(QPalette::Base));
    } else {
        item->setText(Text);
        const bool selected = Column == SelCol && Column > 6;
        item->setBackground(selected ? colours.color(QPalette::Light) : colours.color(QPalette::Button));
        item->setForeground(colours.color(QPalette::WindowText));
        item->setToolTip(Text);
    }
}

// Writing each value back unchanged makes SetText work out the colours again from the current
// SelCol.
void TfrmBatchIcon::RedrawColumn(int Column)
{
    for (int row = 0; row < TFormatGrid::Rows; ++row)
        SetText(Column, row, GetText(Column, row));
}

bool TfrmBatchIcon::AdditionalCheck() const
{
    for (int column = 1; column < ColumnCount(); ++column)
        for (int row = 1; row < TFormatGrid::Rows; ++row)
            if (GetText(column, row) == QLatin1String("x"))
                return true;
    return false;
}

// SelCol is changed before the redraws, because SetText compares against it when it picks header
// colours. The old index is checked first, as its column may have been removed meanwhile. An index
// of -1 clears the selection.
void TfrmBatchIcon::SelectCol(int Index)
{
    const int previous = SelCol;
    SelCol = Index;
    actDel->setEnabled(Index > TFormatGrid::BuiltInColumns - 1);
    if (previous >= 0 && previous < ColumnCount())
        RedrawColumn(previous);
    if (Index >= 0 && Index < ColumnCount())
        RedrawColumn(Index);
}

// Lists the chosen cells column by column and from row 1 down, so the default grid starts with 16
// by 16 in 32, 8 and 4 bits. Added columns come last, whatever their size.
TImageFormats TfrmBatchIcon::Formats() const
{
    TImageFormats formats;
    for (int column = 1; column < ColumnCount(); ++column) {
        const std::optional<std::pair<int, int>> size = TFormatGrid::SizeOf(GetText(column, 0));
        if (!size)
            continue;
        for (int row = 1; row < TFormatGrid::Rows; ++row)
            if (GetText(column, row) == QLatin1String("x"))
                formats.push_back({size->first, size->second, RowBits[size_t(row - 1)]});
    }
    return formats;
}

// A click on a header or label changes no cell. Only a single space turns into "x"; other content
// turns back into a space, so new cells must start as a space and not empty.
void TfrmBatchIcon::grdFormatsClick(int Row, int Column)
{
    if (Row > 0 && Column > 0)
        SetText(Column, Row, GetText(Column, Row) == QLatin1String(" ") ? QStringLiteral("x") : QStringLiteral(" "));
    RefreshOKEnabling();
}

void TfrmBatchIcon::btnClrClick()
{
    for (int column = 1; column < ColumnCount(); ++column)
        for (int row = 1; row < TFormatGrid::Rows; ++row)
            SetText(column, row, QStringLiteral(" "));
    RefreshOKEnabling();
}

// Which is 0 for Windows icon, 1 for Macintosh icon and 2 for cursor, and is also the index set in
// cmbOutput. Earlier marks are cleared first, those in added columns included, so the result is
// exactly the preset.
void TfrmBatchIcon::Preset(int Which)
{
    btnClrClick();
    const std::vector<TPresetCell>& cells = Which == 0 ? WindowsPreset : Which == 1 ? MacPreset : CursorPreset;
    for (const TPresetCell& cell : cells)
        SetText(ColumnOfSize(cell.Size), RowOf(cell.Bits), QStringLiteral("x"));
    cmbOutput->setCurrentIndex(Which);
    cmbOutputChange();
    RefreshOKEnabling();
}

// The column is inserted before anything is written, as SetText ignores columns the table lacks.
// Its cells get an explicit space so that the first click chooses them. The new column ends up
// selected, ready for actDel.
void TfrmBatchIcon::AppendColumn(const QString& Header)
{
    const int index = ColumnCount();
    grdFormats->insertColumn(index);
    SetText(index, 0, Header);
    for (int row = 1; row < TFormatGrid::Rows; ++row)
        SetText(index, row, QStringLiteral(" "));
    grdFormats->setColumnWidth(index, 60);
    SelectCol(index);
}

// The dialog object outlives ShowModal, so its size can still be read after it has closed. When
// the table already has its full number of added columns, the size is left out without a message.
void TfrmBatchIcon::actAddExecute()
{
    std::unique_ptr<TfrmNewCol> dialog(CreateForm<TfrmNewCol>());
    if (dialog->ShowModal() == mrOk) {
        const QString header =
            QString::number(dialog->ImgWidth()) + QLatin1Char('x') + QString::number(dialog->ImgHeight());
        bool exists = false;
        for (int column = 0; column < ColumnCount(); ++column)
            exists = exists || GetText(column, 0) == header;
        if (exists)
            ShowMessageDlg(
                Lang.ReadMessage(QStringLiteral("msgCol"), QStringLiteral("The size %s1 already exists in the table."))
                    .replace(QStringLiteral("%s1"), header),
                TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        else if (ColumnCount() < TFormatGrid::BuiltInColumns + TFormatGrid::MaxAddedColumns)
            AppendColumn(header);
    }
    RefreshOKEnabling();
}

// SelCol keeps its value after the removal. If the last column was deleted it points past the end,
// which the range checks here and in SelectCol allow for.
void TfrmBatchIcon::actDelExecute()
{
    // The built-in sizes stay: the presets address them by position.
    if (SelCol >= TFormatGrid::BuiltInColumns && SelCol < ColumnCount())
        grdFormats->removeColumn(SelCol);
    RefreshOKEnabling();
}

void TfrmBatchIcon::cmbOutputChange()
{
    btnHotSpot->setVisible(cmbOutput->currentIndex() > 1);
}

// The slider keeps its position while the box is off, so ticking it again restores the level. Its
// value becomes a TSharpenLevel by cast, hence the limit to 1 to 3.
void TfrmBatchIcon::SharpenChange()
{
    barSharpen->setEnabled(cbSharpen->isChecked());
    FSharpen = cbSharpen->isChecked() ? TSharpenLevel(std::clamp(barSharpen->value(), 1, 3)) : slNone;
}

// Cancelling keeps the earlier unit and point. The two are taken together, since 50 means half the
// frame in percent but pixel 50 otherwise.
void TfrmBatchIcon::btnHotSpotClick()
{
    std::unique_ptr<TfrmBatchHotSpot> dialog(CreateForm<TfrmBatchHotSpot>());
    if (dialog->ShowModal() != mrOk)
        return;
    FHotSpotUnit = dialog->cmbUnit->currentIndex() == 1 ? uPercent : uPixel;
    FHotSpot = {dialog->edtX->GetInteger(), dialog->edtY->GetInteger()};
}

// The edit changes only when a file was chosen; without a dialog service, or after a cancel, it
// keeps its text. Only the first name of an answer is used.
void TfrmBatchIcon::ChooseOverlay(QLineEdit* Edit)
{
    IDialogService* service = DialogService();
    if (!service)
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkOpen;
    request.Filters = OpenFilters;
    request.Folder = InitalDir();
    const std::optional<TFileAnswer> answer = service->AskFile(request);
    if (answer && !answer->FileNames.isEmpty())
        Edit->setText(answer->FileNames.front());
}

void TfrmBatchIcon::OkClicked()
{
    // Same order as the items FormCreate adds to cmbOutput: index 1 gives ftMacIcon, and an index
    // outside the list falls back to ftIco.
    static constexpr std::array<TFileTypes, 4> Kinds = {ftIco, ftMacIcon, ftCur, ftAni};
    const int index = cmbOutput->currentIndex();
    const TFileTypes kind = index >= 0 && index < 4 ? Kinds[size_t(index)] : ftIco;
    const TImageFormats formats = Formats();
    // An unticked box passes an empty path, while its edit keeps the text for the settings.
    const QString foreground = cbFore->isChecked() ? edtFore->text() : QString();
    const QString background = cbBack->isChecked() ? edtBack->text() : QString();
    // The inputs are copied before RunJob hides and closes the dialog. The job captures these
    // locals by reference, so it has to finish before OkClicked returns.
    const QStringList files = Files();
    const QString dir = edtDir->text();
    const THotspotUnit unit = FHotSpotUnit;
    const TPoint spot = FHotSpot;
    const TSharpenLevel sharpen = FSharpen;
    // The job imports with the resize option whatever is stored; the stored option stays.
    RunJob([&](TBatchProcess& Process) {
        Process.BatchIcon(files, formats, unit, spot, kind, dir, sharpen, foreground, background);
    });
}

} // namespace velto
