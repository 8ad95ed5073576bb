/*
 * Builds the preferences dialog, fills it from the stored settings and writes them back on OK. The
 * constructor runs build, which makes the widgets and connects them, and then Form_Load, which
 * needs those widgets; after that, the user's actions drive the handlers. Setting a value from
 * code does not raise the clicked, activated and textEdited signals used here, so Form_Load calls
 * the matching handlers itself. Effects outside the dialog go through the optional callbacks in
 * m_host. The flags m_pathsLoaded and m_listedFolder record which tabs have been filled and decide
 * what may be saved or replaced later.
 */
#include "services/frmPreferences.h"

#include "datasources/DataContext.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "services/modINet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The right-hand column starts at 8 + 300 + 16 = 324 and ends at 624. The one-frame pages are 624
// wide and end at 632, which leaves a margin of 8 in the 640-wide dialog. Frames end at 40 + 270 =
// 310, above the buttons at 322.
constexpr int FrameLeft = 8, FrameTop = 40, FrameWidth = 300, FrameHeight = 270;

// Gives each caption of the dialog its own Alt key: the first letter not yet taken.
class Mnemonics {
public:
    // The order of calls decides who gets which letter. With 'o' taken, "Open" skips its first
    // letter and becomes "O&pen"; a later "Paper" then finds 'p' used and becomes "P&aper".
    QString operator()(const QString& text)
    {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetter() || m_used.contains(c)) continue;
            m_used.append(c);
            QString out = text;
            out.insert(i, QLatin1Char('&'));
            return out;
        }
        // With no free letter left, the caption stays as it is and simply has no Alt key.
        return text;
    }
    void take(QChar c) { m_used.append(c.toLower()); }

private:
    // Holds lower-case letters only, since both the search and take convert first; 'O' and 'o'
    // therefore count as the same key.
    QString m_used;
};

} // namespace

// ctx is kept by reference and must outlive the dialog, while host is moved into the dialog.
frmPreferences::frmPreferences(DataContext& ctx, PreferencesHost host, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmPreferences"));
    setModal(true);
    // Closing only hides the dialog, so whoever created it can still read its widgets and must see
    // to its deletion, unless a parent does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
    Form_Load();
}

void frmPreferences::build()
{
    setFixedSize(640, 360);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (int i = 0; i < 4; ++i) TabStrip1->addTab(QString());
    TabStrip1->setGeometry(FrameLeft, 8, 624, 28);
    // Connected only after the tabs exist: adding the first tab already emits currentChanged, and
    // TabStrip1_Click would then use frames that are still null. Qt counts tabs from 0, the
    // handler from 1.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int index) { TabStrip1_Click(index + 1); });
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [this] { TabStrip1->setCurrentIndex((TabStrip1->currentIndex() + 1) % 4); });
    auto* prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    // Adding 3 modulo 4 steps back one tab without going negative: from tab 0 it gives 3, from tab
    // 2 it gives 5 % 4 = 1.
    connect(prev, &QShortcut::activated, this, [this] { TabStrip1->setCurrentIndex((TabStrip1->currentIndex() + 3) % 4); });

    auto frame = [this](const char* name) {
        auto* f = new QGroupBox(this);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    frameDisplay = frame("frameDisplay");
    frameDisplay->setGeometry(FrameLeft, FrameTop, FrameWidth, FrameHeight);
    {
        auto* l = new QVBoxLayout(frameDisplay);
        // Each entry pairs the address of a member pointer with its object name, so the loop can
        // both fill the member and name the widget. The entries also set the order on the page.
        for (auto [box, name] : {std::pair{&chkShowGrid, "chkShowGrid"}, {&chkSnapToGrid, "chkSnapToGrid"},
                                 {&chkShowRulers, "chkShowRulers"}, {&chkToolbar, "chkToolbar"},
                                 {&chkUpdates, "chkUpdates"}, {&checkPurgePrinter, "checkPurgePrinter"}}) {
            *box = new QCheckBox(frameDisplay);
            named(*box, name);
            l->addWidget(*box);
        }
        auto* row = new QHBoxLayout;
        Label1 = new QLabel(frameDisplay);
        named(Label1, "Label1");
        sliderGridSize = new QSlider(Qt::Horizontal, frameDisplay);
        named(sliderGridSize, "sliderGridSize");
        // One step stands for 0.05 of the stored grid size, so positions 1 to 20 cover 0.05 to
        // 1.0. Form_Load multiplies by 20 and cmdOK_Click by 0.05; a change of range or step must
        // be made in all of these places and in sliderGridSize_Scroll.
        sliderGridSize->setRange(1, 20);
        sliderGridSize->setSingleStep(1);
        sliderGridSize->setPageStep(1);
        sliderGridSize->setTickPosition(QSlider::TicksBelow);
        Label1->setBuddy(sliderGridSize);
        lblGridSize = new QLabel(frameDisplay);
        named(lblGridSize, "lblGridSize");
        lblGridSize->setMinimumWidth(36);
        lblUnits = new QLabel(frameDisplay);
        named(lblUnits, "lblUnits");
        row->addWidget(Label1);
        row->addWidget(sliderGridSize, 1);
        row->addWidget(lblGridSize);
        row->addWidget(lblUnits);
        l->addLayout(row);
        l->addStretch();
    }
    FrameLang = frame("FrameLang");
    FrameLang->setGeometry(FrameLeft + FrameWidth + 16, FrameTop, 300, 130);
    {
        auto* l = new QVBoxLayout(FrameLang);
        auto* group = new QButtonGroup(FrameLang);
        for (auto [opt, name] : {std::pair{&optEnglish, "optEnglish"}, {&optFrench, "optFrench"}, {&optGerman, "optGerman"}}) {
            *opt = new QRadioButton(FrameLang);
            named(*opt, name);
            group->addButton(*opt);
            l->addWidget(*opt);
            // Only a click starts the preview. When Form_Load checks a button from code, clicked
            // stays silent and the texts are not reloaded.
            connect(*opt, &QRadioButton::clicked, this, &frmPreferences::languagePreview);
        }
    }
    FrameCountry = frame("FrameCountry");
    FrameCountry->setGeometry(FrameLeft + FrameWidth + 16, FrameTop + 140, 300, 80);
    {
        auto* l = new QVBoxLayout(FrameCountry);
        cmbCountry = new QComboBox(FrameCountry);
        named(cmbCountry, "cmbCountry");
        l->addWidget(cmbCountry);
        // activated reports the user's choice only. With currentIndexChanged, merely filling the
        // box in Form_Load would store a country and switch the menu commands.
        connect(cmbCountry, &QComboBox::activated, this, [this] { cmbCountry_Click(); });
    }
    framePrinting = frame("framePrinting");
    framePrinting->setGeometry(FrameLeft, FrameTop, 624, FrameHeight);
    {
        auto* l = new QGridLayout(framePrinting);
        lblLocated = new QLabel(framePrinting);
        named(lblLocated, "lblLocated");
        lblDirectory = new QLabel(framePrinting);
        named(lblDirectory, "lblDirectory");
        lblDirectory->setWordWrap(true);
        filePrinterDefs = new QListWidget(framePrinting);
        named(filePrinterDefs, "filePrinterDefs");
        lblLocated->setBuddy(filePrinterDefs);
        cmdSelect = new QPushButton(framePrinting);
        named(cmdSelect, "cmdSelect");
        lblCurrentPrinter = new QLabel(framePrinting);
        named(lblCurrentPrinter, "lblCurrentPrinter");
        lblCurrentPrinter->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        l->addWidget(lblLocated, 0, 0, 1, 2);
        l->addWidget(lblDirectory, 1, 0, 1, 2);
        l->addWidget(filePrinterDefs, 2, 0);
        l->addWidget(lblCurrentPrinter, 2, 1);
        l->addWidget(cmdSelect, 3, 0, Qt::AlignLeft);
        connect(cmdSelect, &QPushButton::clicked, this, &frmPreferences::cmdSelect_Click);
        // A double-click takes the same path as the Select button, including its check for a
        // selected row.
        connect(filePrinterDefs, &QListWidget::itemDoubleClicked, this, [this] { cmdSelect_Click(); });
    }
    FramePath = frame("FramePath");
    FramePath->setGeometry(FrameLeft, FrameTop, 624, FrameHeight);
    {
        auto* l = new QGridLayout(FramePath);
        int row = 0;
        for (auto [label, labelName, edit, editName] :
             {std::tuple{&Label2, "Label2", &txtSavePath, "txtSavePath"}, {&Label3, "Label3", &txtDatabasePath, "txtDatabasePath"},
              {&Label4, "Label4", &txtImagePath, "txtImagePath"}}) {
            *label = new QLabel(FramePath);
            named(*label, labelName);
            *edit = new QLineEdit(FramePath);
            named(*edit, editName);
            (*label)->setBuddy(*edit);
            l->addWidget(*label, row, 0);
            l->addWidget(*edit, row, 1);
            ++row;
        }
        // The loop leaves row at 3, the first empty row; giving it the stretch keeps the three
        // path lines together at the top.
        l->setRowStretch(row, 1);
    }
    frameMisc = frame("frameMisc");
    frameMisc->setGeometry(FrameLeft, FrameTop, 624, FrameHeight);
    {
        auto* l = new QGridLayout(frameMisc);
        chkOneDocPerPage = new QCheckBox(frameMisc);
        named(chkOneDocPerPage, "chkOneDocPerPage");
        chkOneDocPerPage->installEventFilter(this);
        // The filter sees the mouse release before the check box handles it, so the flag is
        // already set when clicked arrives. It is cleared after use, so that a following toggle by
        // keyboard does not ask.
        connect(chkOneDocPerPage, &QCheckBox::clicked, this, [this] {
            if (m_mouseReleased) chkOneDocPerPage_MouseUp();
            m_mouseReleased = false;
        });
        Label5 = new QLabel(frameMisc);
        named(Label5, "Label5");
        cmbRecordAdvance = new QComboBox(frameMisc);
        named(cmbRecordAdvance, "cmbRecordAdvance");
        // The position is the stored type: 0 is Percent, 1 is Record. cmbRecordAdvance_Click,
        // txtRecordAdvance_Change and cmdOK_Click all test these numbers, so the order must not
        // change.
        cmbRecordAdvance->addItems({QStringLiteral("Percent"), QStringLiteral("Record")});
        Label5->setBuddy(cmbRecordAdvance);
        txtRecordAdvance = new QLineEdit(frameMisc);
        named(txtRecordAdvance, "txtRecordAdvance");
        lblPercent = new QLabel(QStringLiteral("%"), frameMisc);
        named(lblPercent, "lblPercent");
        l->addWidget(chkOneDocPerPage, 0, 0, 1, 4);
        l->addWidget(Label5, 1, 0);
        l->addWidget(cmbRecordAdvance, 1, 1);
        l->addWidget(txtRecordAdvance, 1, 2);
        l->addWidget(lblPercent, 1, 3);
        l->setRowStretch(2, 1);
        l->setColumnStretch(4, 1);
        connect(cmbRecordAdvance, &QComboBox::activated, this, [this] { cmbRecordAdvance_Click(); });
        // textEdited fires for typing but not for setText, so the corrections made by the handler
        // do not call it again.
        connect(txtRecordAdvance, &QLineEdit::textEdited, this, [this] { txtRecordAdvance_Change(); });
    }
    connect(chkShowGrid, &QCheckBox::clicked, this, &frmPreferences::chkShowGrid_Click);
    connect(sliderGridSize, &QSlider::valueChanged, this, &frmPreferences::sliderGridSize_Scroll);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(448, 322, 88, 28);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(544, 322, 88, 28);
    connect(cmdOK, &QPushButton::clicked, this, &frmPreferences::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPreferences::cmdCancel_Click);

    // Tab order follows the page: tab strip, the frames in reading order, then the buttons.
    QWidget* order[] = {TabStrip1,     chkShowGrid,     chkSnapToGrid, chkShowRulers,   chkToolbar,   chkUpdates,
                        checkPurgePrinter, sliderGridSize, optEnglish, optFrench,       optGerman,    cmbCountry,
                        filePrinterDefs, cmdSelect,     txtSavePath,   txtDatabasePath, txtImagePath, chkOneDocPerPage,
                        cmbRecordAdvance, txtRecordAdvance, cmdOK,     cmdCancel};
    // Links neighbours from front to back, each call placing the second widget right after the
    // first. A new control needs its place in the array to be reached in reading order.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

bool frmPreferences::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chkOneDocPerPage) {
        // Only the mouse asks: the keyboard toggles the box silently.
        if (event->type() == QEvent::MouseButtonPress) m_mouseReleased = false;
        else if (event->type() == QEvent::MouseButtonRelease) m_mouseReleased = true;
    }
    // The event is passed on in every case; the filter only notes it, and the check box still does
    // its own work.
    return QDialog::eventFilter(watched, event);
}

void frmPreferences::Form_Load()
{
    set_language();
    applyProgramIcon(this);
    Settings settings(m_ctx.registry);
    chkShowGrid->setChecked(settings.GetShowGrid());
    // Called directly because setChecked does not emit clicked; without it the grid controls would
    // not follow the stored state at opening.
    chkShowGrid_Click();
    const float grid = settings.GetGridSize();
    lblGridSize->setText(vb::CStrSingle(grid));
    {
        // Signals are held back so that sliderGridSize_Scroll does not run in the middle of
        // loading; it is called once below, when the units are set as well.
        const QSignalBlocker block(sliderGridSize);
        // Rounding is needed because the stored value is a float: 0.7 is held as slightly less,
        // giving 13.9999998 after the multiplication, which plain truncation would turn into 13
        // instead of 14. The slider itself limits results outside 1 to 20.
        sliderGridSize->setValue(int(vb::RoundHalfEven(double(grid) * 20.0)));
    }
    chkSnapToGrid->setChecked(settings.GetSnapToGrid());
    chkShowRulers->setChecked(settings.GetShowRulers());
    chkToolbar->setChecked(settings.GetShowToolbar());
    chkUpdates->setChecked(modINet::GetAutoCheckUpdates(m_ctx.registry) == QLatin1String("1"));
    chkOneDocPerPage->setChecked(settings.GetDocPerPage());
    const int type = settings.GetRecordAdvanceType();
    // An unknown stored type leaves the box without a selection. The percent sign is then hidden,
    // and cmdOK_Click refuses to save until a type is chosen.
    cmbRecordAdvance->setCurrentIndex(type >= 0 && type < 2 ? type : -1);
    cmbRecordAdvance_Click();
    txtRecordAdvance->setText(vb::CStr(settings.GetRecordAdvanceValue()));
    // Runs after the type has been selected, because the limit of 100 depends on it. A stored 250
    // with type Percent is shown as 100.
    txtRecordAdvance_Change();
    switch (settings.GetLanguageNumber()) {
    case 0: optEnglish->setChecked(true); break;
    case 1: optFrench->setChecked(true); break;
    case 2: optGerman->setChecked(true); break;
    default: break;
    }
    cmbCountry->clear();
    cmbCountry->addItems({QStringLiteral("United States"), QStringLiteral("Canada"), QStringLiteral("Europe"), QStringLiteral("Germany")});
    // A stored country that is not in the list gives -1 from findText, which leaves the box empty
    // rather than showing a wrong country.
    cmbCountry->setCurrentIndex(cmbCountry->findText(settings.GetCountry()));
    ShowUnits();
    sliderGridSize_Scroll();
    checkPurgePrinter->setChecked(settings.GetPurgePrinters() == 1);
    TabStrip1->setCurrentIndex(0);
    // Setting the index to the tab that is already current emits nothing, so the first page has to
    // be laid out by a direct call.
    TabStrip1_Click(1);
}

void frmPreferences::TabStrip1_Click(int tab)
{
    QGroupBox* all[] = {frameDisplay, FrameLang, FrameCountry, framePrinting, FramePath, frameMisc};
    // Shows one frame alone, at the corner that frameDisplay holds on the first page. The others
    // are hidden first, as they share the same area.
    auto only = [&](QGroupBox* shown) {
        for (QGroupBox* f : all)
            if (f != shown) f->hide();
        shown->move(frameDisplay->pos());
        shown->show();
    };
    switch (tab) {
    case 1:
        for (QGroupBox* f : all) f->setVisible(f == frameDisplay || f == FrameLang || f == FrameCountry);
        break;
    case 2:
        only(framePrinting);
        // The folder is read again on each visit to the tab, so definition files added in the
        // meantime appear in the list.
        GetPrinterDefDir();
        break;
    case 3:
        getDfltPaths();
        only(FramePath);
        break;
    case 4: only(frameMisc); break;
    default: break;
    }
}

void frmPreferences::GetPrinterDefDir()
{
    const QString program = platform::AppInfo::programFolder();
    const QString printers = program + QStringLiteral("/printers");
    // The "printers" subfolder is preferred; without it the program folder itself is listed.
    // cmdSelect_Click joins this path with the chosen name, as the list holds file names only.
    filePrinterDefsPath = FolderExists(printers) ? printers : program;
    lblDirectory->setText(filePrinterDefsPath);
    // From here on set_language keeps showing the real folder instead of the generic caption.
    m_listedFolder = true;
    filePrinterDefs->clear();
    // "*.def" matched without regard to case, as on the file system the definitions were made for.
    QStringList names;
    for (const QFileInfo& f : QDir(filePrinterDefsPath).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (f.fileName().endsWith(QLatin1String(".def"), Qt::CaseInsensitive)) names << f.fileName();
    filePrinterDefs->addItems(names);
    // Without the callback an empty definition is shown: blank names and 0 heads.
    const PrinterDefinitionInfo def = m_host.currentDefinition ? m_host.currentDefinition() : PrinterDefinitionInfo{};
    auto& r = m_ctx.res();
    lblCurrentPrinter->setText(r.frmPreferences_GetPrinterDefDir_lblCurrentPrinter() + def.PrinterDefName + QStringLiteral("\r\n") +
                               r.frmPreferences_GetPrinterDefDir_lblCurrentPrinter_HeadType() + def.PrinterHeadType +
                               QStringLiteral("\r\n") + r.frmPreferences_GetPrinterDefDir_lblCurrentPrinter_NumberOfHeads() +
                               QString::number(def.PrinterNumHeads));
}

void frmPreferences::cmdSelect_Click()
{
    QListWidgetItem* item = filePrinterDefs->currentItem();
    // A list can have a current row that is not selected, so both are checked; with no selection
    // nothing is changed or stored.
    if (!item || !item->isSelected()) return;
    if (m_host.clusterTopsToZero) m_host.clusterTopsToZero();
    const QString path = filePrinterDefsPath + QStringLiteral("/") + item->text();
    if (m_host.ReadDefFile) m_host.ReadDefFile(path);
    // Asked only after ReadDefFile, so that the label describes the definition just loaded and not
    // the previous one.
    const PrinterDefinitionInfo def = m_host.currentDefinition ? m_host.currentDefinition() : PrinterDefinitionInfo{};
    lblCurrentPrinter->setText(QStringLiteral("Current Printer:       ") + def.PrinterDefName + QStringLiteral("\r\n") +
                               QStringLiteral("Head Type:            ") + def.PrinterHeadType + QStringLiteral("\r\n") +
                               QStringLiteral("Number of Heads:  ") + QString::number(def.PrinterNumHeads));
    Settings(m_ctx.registry).SavePrinterDef(path);
    if (m_host.ApplyEnvelopeSize) m_host.ApplyEnvelopeSize(true);
}

// The four English texts are compared here, stored as the setting and looked up again in
// Form_Load, so they are not translated. Canada and United States show the postal commands, Europe
// and Germany hide them; any other text, such as an empty box, returns before anything is stored.
void frmPreferences::cmbCountry_Click()
{
    const QString text = cmbCountry->currentText();
    bool enabling;
    if (text == QLatin1String("Canada") || text == QLatin1String("United States")) enabling = true;
    else if (text == QLatin1String("Europe") || text == QLatin1String("Germany")) enabling = false;
    else return;
    Settings(m_ctx.registry).SetCountry(text);
    if (m_host.setCountry) m_host.setCountry(text);
    if (m_host.setPostalCommandsVisible) m_host.setPostalCommandsVisible(enabling);
}

void frmPreferences::cmbRecordAdvance_Click()
{
    lblPercent->setVisible(cmbRecordAdvance->currentIndex() == 0);
}

// On failure value is left untouched, so a caller must look at the result before using it.
bool frmPreferences::readNumber(const QString& text, double& value) const
{
    const auto v = vb::ToNumber(text);
    if (!v) return false;
    value = *v;
    return true;
}

// The text must be readable by readNumber again, because txtRecordAdvance_Change feeds its own
// result into the next pass.
QString frmPreferences::numberText(double value) const { return vb::CStr(value); }

void frmPreferences::txtRecordAdvance_Change()
{
    // Each rewrite runs the check again on the new text, as typing it would; the loop ends because
    // every rewrite gives a text that a second pass leaves alone or rewrites to "1".
    if (m_inChange) return;
    m_inChange = true;
    // For example, "." becomes "0.", which the next pass reads as the number 0, so a fraction can
    // be typed from its point. "-5" becomes "1", and "250" becomes "100" under Percent but stays
    // under Record.
    for (int pass = 0; pass < 5; ++pass) {
        const QString t = txtRecordAdvance->text();
        QString rewritten;
        double v = 0;
        if (!readNumber(t, v)) {
            if (t == QLatin1String(".") || t == QLatin1String(",")) rewritten = QStringLiteral("0") + t;
            else rewritten = QStringLiteral("1");
        } else if (v < 0) {
            rewritten = QStringLiteral("1");
        } else if (cmbRecordAdvance->currentIndex() == 1) {
            rewritten = numberText(std::fabs(v));
        } else if (cmbRecordAdvance->currentIndex() == 0 && v > 100) {
            rewritten = QStringLiteral("100");
        }
        // An empty result means that no rule applied, and an equal one that the text has settled;
        // both end the loop. The fixed number of passes is a second bound.
        if (rewritten.isEmpty() || rewritten == t) break;
        txtRecordAdvance->setText(rewritten);
        txtRecordAdvance->setCursorPosition(rewritten.size());
    }
    m_inChange = false;
}

void frmPreferences::chkOneDocPerPage_MouseUp()
{
    // The box has already toggled at this point, so the question is asked only when it was
    // switched on. Without a dialog service the new state simply stands.
    if (!chkOneDocPerPage->isChecked() || !m_ctx.dialogs) return;
    const int answer = m_ctx.dialogs->messageBox(m_ctx.res().FRMPREFERENCES_CHKONEDOCPERPAGE_MOUSEUP_MSGBOX(),
                                                 platform::Msg::YesNo | platform::Msg::Question, QStringLiteral("Preferences"));
    // Unchecking from code emits no clicked signal, so the answer does not bring up a second
    // question.
    if (answer == platform::Msg::No) chkOneDocPerPage->setChecked(false);
}

// Only the enabled state follows the box. The grid size and the snap choice keep their values
// while greyed out, and cmdOK_Click still saves them.
void frmPreferences::chkShowGrid_Click()
{
    const bool on = chkShowGrid->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(sliderGridSize), static_cast<QWidget*>(Label1), static_cast<QWidget*>(lblUnits),
                       static_cast<QWidget*>(lblGridSize), static_cast<QWidget*>(chkSnapToGrid)})
        w->setEnabled(on);
}

void frmPreferences::sliderGridSize_Scroll()
{
    const int position = sliderGridSize->value();
    if (m_ctx.UnitScaleMode == ScaleMode::Millimeters) lblGridSize->setText(vb::CStr(position / 2.0));
    else lblGridSize->setText(vb::CStrSingle(float(position * 0.05f)));
}

void frmPreferences::ShowUnits()
{
    auto& r = m_ctx.res();
    switch (m_ctx.UnitScaleMode) {
    case ScaleMode::Inches: lblUnits->setText(r.frmPreferences_ShowUnitsVBinches()); break;
    case ScaleMode::Centimeters: lblUnits->setText(r.frmPreferences_ShowUnitsVBcentimeters()); break;
    case ScaleMode::Millimeters: lblUnits->setText(r.frmPreferences_ShowUnitsVBmillimeters()); break;
    // Other scale modes leave the label alone, so the general word that set_language put there
    // just before remains.
    default: break;
    }
}

void frmPreferences::languagePreview()
{
    const qint16 stored = Settings(m_ctx.registry).GetLanguageNumber();
    qint16 code;
    if (optEnglish->isChecked()) code = 0;
    else if (optFrench->isChecked()) code = 1;
    else if (optGerman->isChecked()) code = 2;
    else return;
    // The context's language is changed only while set_language fetches the texts and is then put
    // back to the stored one. The dialog thus shows the choice at once, while the rest of the
    // program changes only on OK.
    m_ctx.Language = code;
    set_language();
    m_ctx.Language = stored;
}

void frmPreferences::set_language()
{
    auto& r = m_ctx.res();
    // Made anew for every call, so each language starts with all letters free. Captions are
    // handled in the order below, and inserting one early can shift the Alt keys of those after
    // it.
    Mnemonics m;
    m.take('o'); // "&OK"
    setWindowTitle(r.FRMPREFERENCES_CAPTION());
    TabStrip1->setTabText(0, m(r.frmPreferences_tabGeneral()));
    TabStrip1->setTabText(1, m(r.STATIC_LAYOUT()));
    TabStrip1->setTabText(2, m(r.FRMPREFERENCES_FRAMEPATH_CAPTION()));
    TabStrip1->setTabText(3, m(r.frmPreferences_tabMisc()));
    frameDisplay->setTitle(r.FRMPREFERENCES_FRAMEDISPLAY_CAPTION());
    chkShowGrid->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_CHKSHOWGRID()));
    chkSnapToGrid->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_CHKSNAPTOGRID()));
    chkShowRulers->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_CHKSHOWRULERS()));
    chkToolbar->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_CHKTOOLBAR()));
    chkUpdates->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_CHKUPDATES()));
    checkPurgePrinter->setText(m(r.PurgePrinter()));
    Label1->setText(m(r.FRMPREFERENCES_FRAMEDISPLAY_LABEL1()));
    FrameLang->setTitle(r.frmPreferences_frameLanguage_caption());
    optEnglish->setText(m(r.frmPreferences_frameLanguage_optEng()));
    optFrench->setText(m(r.frmPreferences_frameLanguage_optFren()));
    optGerman->setText(m(r.frmPreferences_frameLanguage_optGerm()));
    FrameCountry->setTitle(m(r.country()));
    framePrinting->setTitle(r.FRMPREFERENCES_FRAMEPRINTING_CAPTION());
    cmdSelect->setText(m(r.FRMPREFERENCES_FRAMEPRINTING_CMDSELECT()));
    lblLocated->setText(m(r.FRMPREFERENCES_FRAMEPRINTING_LBLLOCATED()));
    FramePath->setTitle(r.FRMPREFERENCES_FRAMEPATH_CAPTION());
    Label2->setText(m(r.FRMPREFERENCES_FRAMEPATH_LABEL2()));
    Label3->setText(m(r.FRMPREFERENCES_FRAMEPATH_LABEL3()));
    Label4->setText(m(r.FRMPREFERENCES_FRAMEPATH_LABEL4()));
    frameMisc->setTitle(r.FRMPREFERENCES_FRAMEMISC_CAPTION());
    chkOneDocPerPage->setText(m(r.FRMPREFERENCES_FRAMEMISC_CHKONEDOCPERPAGE()));
    Label5->setText(m(r.frmProperties_Record_Advance()));
    cmdCancel->setText(r.cmdCancel());
    // The unit name and the listed folder stay: the generic words would only replace what is known.
    lblUnits->setText(r.FRMPREFERENCES_FRAMEDISPLAY_LBLUNITS());
    ShowUnits();
    lblDirectory->setText(m_listedFolder ? filePrinterDefsPath : r.FRMPREFERENCES_FRAMEPRINTING_LBLDIRECTORY());
}

void frmPreferences::cmdOK_Click()
{
    Settings settings(m_ctx.registry);
    // The advance value is checked first, so a value that cannot be saved keeps the dialog open and
    // nothing is half written.
    double advance = 0;
    const int type = cmbRecordAdvance->currentIndex();
    const bool number = readNumber(txtRecordAdvance->text(), advance);
    // Percent accepts values above 0 up to 100, Record any value above 0, and a missing selection
    // (-1) fails both. Zero has to be caught here, since txtRecordAdvance_Change lets it stand
    // while the user is typing.
    if (!number || !((type == 0 && advance > 0 && advance <= 100) || (type == 1 && advance > 0))) {
        if (m_ctx.dialogs) m_ctx.dialogs->messageBox(m_ctx.res().FRMSCALEGRAPHIC_CMDOK_CLICK(), platform::Msg::OKOnly, {});
        // The tab is switched first, because a field on a hidden frame cannot take the keyboard
        // focus.
        TabStrip1->setCurrentIndex(3);
        txtRecordAdvance->setFocus();
        txtRecordAdvance->selectAll();
        return;
    }
    settings.SaveShowGrid(chkShowGrid->isChecked());
    // Position 14 is stored as 0.7 and comes back as 14 in Form_Load. Both grid settings are
    // written before the design window is told to draw or clear.
    settings.SaveGridSize(float(sliderGridSize->value() * 0.05f));
    if (chkShowGrid->isChecked()) {
        if (m_host.DrawGrid) m_host.DrawGrid();
    } else if (m_host.clearGrid) {
        m_host.clearGrid();
    }
    settings.SaveSnapToGrid(chkSnapToGrid->isChecked());
    if (chkShowRulers->isChecked()) {
        if (m_host.setRulersVisible) m_host.setRulersVisible(true);
        settings.SaveShowRulers(true);
    } else {
        settings.SaveShowRulers(false);
        if (m_host.setRulersVisible) m_host.setRulersVisible(false);
    }
    if (m_host.setToolbarVisible) m_host.setToolbarVisible(chkToolbar->isChecked());
    settings.SaveShowToolbar(chkToolbar->isChecked());
    modINet::SetAutoCheckUpdates(m_ctx.registry, chkUpdates->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SaveDocPerPage(chkOneDocPerPage->isChecked());
    settings.SaveRecordAdvanceType(qint16(type));
    settings.SaveRecordAdvanceValue(advance);
    setDfltPaths();
    const qint16 stored = settings.GetLanguageNumber();
    // -1 means that the language stays as it is: either the checked button matches the stored
    // number or none is checked. The windows are then not asked to reload their texts.
    qint16 chosen = -1;
    if (optEnglish->isChecked() && stored != 0) chosen = 0;
    else if (optFrench->isChecked() && stored != 1) chosen = 1;
    else if (optGerman->isChecked() && stored != 2) chosen = 2;
    if (chosen >= 0) {
        settings.SetLanguage(chosen);
        // Must be set before the callbacks, so that windows taking their texts by the context's
        // language get the new one.
        m_ctx.Language = chosen;
        if (m_host.mainSetLanguage) m_host.mainSetLanguage();
        if (m_host.designSetLanguage) m_host.designSetLanguage();
        if (m_host.monitorSetLanguage) m_host.monitorSetLanguage();
    }
    settings.SetPurgePrinters(checkPurgePrinter->isChecked() ? 1 : 0);
    accept();
}

void frmPreferences::cmdCancel_Click() { reject(); }

void frmPreferences::setDfltPaths()
{
    // Boxes that were never filled (the Default Path tab not opened) would store empty paths over the
    // user's folders.
    if (!m_pathsLoaded) return;
    Settings settings(m_ctx.registry);
    settings.SavePathSetting(QStringLiteral("SavePath"), txtSavePath->text());
    settings.SavePathSetting(QStringLiteral("DBPath"), txtDatabasePath->text());
    settings.SavePathSetting(QStringLiteral("ImagePath"), txtImagePath->text());
}

void frmPreferences::getDfltPaths()
{
    // Set once the boxes are about to be filled, which allows setDfltPaths to save them. The three
    // key names must match the ones used there, or a folder would be read from one entry and
    // written to another.
    m_pathsLoaded = true;
    Settings settings(m_ctx.registry);
    txtSavePath->setText(settings.GetPathSetting(QStringLiteral("SavePath")));
    txtDatabasePath->setText(settings.GetPathSetting(QStringLiteral("DBPath")));
    txtImagePath->setText(settings.GetPathSetting(QStringLiteral("ImagePath")));
}
