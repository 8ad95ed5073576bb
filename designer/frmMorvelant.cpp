/*
 * Runs the program's main window: it builds menus, toolbar and status bar in code, holds the
 * single design window and carries out the job, data import, unit and print commands. A menu
 * action either calls its own handler or goes by name through runCommand to a callback in
 * services.commands, and updateCommandStates greys out commands whose callback is absent. The job
 * name, template mode and merge source live in m_ctx, shared with the other windows. MDIForm_Load
 * expects the services to be filled in before it runs, and document() creates the design window at
 * its first use. openDB sets the old merge source aside until a new one has opened.
 */
#include "designer/frmMorvelant.h"

#include "designer/DesignerCommon.h"
#include "designer/frmGoto.h"
#include "document/AppState.h"
#include "document/modJobs.h"
#include "foundation/frmAbout.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "platform/Locale.h"
#include "platform/QtTranslations.h"
#include "platform/UserDialogs.h"
#include "services/modINet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QTextEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <optional>

using namespace designmath;
using platform::Msg::Result;

namespace {
// Folds a button set and an icon into the one flags value that messageBox takes.
int buttons(int b, int icon) { return b | icon; }

QString jobFilter()
{
    // The filter is a list of label and pattern pairs parted by bars. With an extension of ".abc"
    // it reads "<name> Save File (*.abc)|*.abc|", a single pair, which is why the job dialogs ask
    // for filterIndex 1.
    return AppName() + QStringLiteral(" Save File (*") + JobFileExt() + QStringLiteral(")|*") + JobFileExt()
        + QStringLiteral("|");
}

// Our own small pictures for the commands that have no standard icon name, drawn at two sizes so
// the toolbar stays sharp on HiDPI screens.
QIcon drawnIcon(const QString& key)
{
    QIcon icon;
    // Each pass draws the whole picture anew instead of scaling a bitmap. A key that matches no
    // branch leaves the pixmap transparent, so a new toolbar key without a theme or standard icon
    // needs a branch here.
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The coordinates below are on a 16 by 16 grid whatever the pixmap size. At 32 pixels the
        // factor is 2, so the 1-unit pen comes out 2 pixels wide and the proportions stay the
        // same.
        p.scale(size / 16.0, size / 16.0);
        const QColor ink(40, 60, 110);
        p.setPen(QPen(ink, 1));
        if (key == QLatin1String("text")) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            QFont f(QStringLiteral("Sans"));
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(1.5, 2.5, 13, 11), Qt::AlignCenter, QStringLiteral("T"));
        } else if (key == QLatin1String("graphic")) {
            p.setBrush(QColor(220, 235, 250));
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.setBrush(QColor(70, 140, 70));
            p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(6.5, 7), QPointF(9, 10), QPointF(11, 8), QPointF(14, 13)}));
            p.setBrush(QColor(240, 190, 40));
            p.drawEllipse(QPointF(11.5, 5.5), 1.5, 1.5);
        } else if (key == QLatin1String("barcode")) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            const double widths[] = {1, 0.6, 1.4, 0.6, 1, 1.6, 0.6, 1, 0.6, 1.4};
            double x = 1.5;
            for (int i = 0; i < 10; ++i) {
                // Bars 1, 4 and 7 are the short ones. A tall bar runs from 2.5 for 11 units and a
                // short one from 7 for 6.5, so both end at 13.5 and stand on one base line.
                const bool tall = i % 3 != 1;
                p.drawRect(QRectF(x, tall ? 2.5 : 7, widths[i], tall ? 11 : 6.5));
                x += widths[i] + 0.7;
            }
        } else if (key == QLatin1String("rotate")) {
            QFont f(QStringLiteral("Serif"));
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            // The origin moves to the centre of the grid first, because rotate turns about the
            // origin. The text rectangle is then laid around that point, from -8 to 8 across and
            // from -6 to 6 down.
            p.translate(8, 8);
            p.rotate(-35);
            p.drawText(QRectF(-8, -6, 16, 12), Qt::AlignCenter, QStringLiteral("Ab"));
        } else if (key == QLatin1String("permit")) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.drawLine(QPointF(3.5, 5.5), QPointF(12.5, 5.5));
            p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
            p.drawLine(QPointF(3.5, 10.5), QPointF(9.5, 10.5));
        } else if (key == QLatin1String("opendb")) {
            p.setBrush(QColor(225, 232, 245));
            p.drawRect(QRectF(2.5, 3.5, 11, 9.5));
            p.drawEllipse(QRectF(2.5, 11, 11, 3.5));
            p.drawEllipse(QRectF(2.5, 1.5, 11, 3.5));
            // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock.
            // Starting at 180 degrees and spanning 180 more draws just the lower half of the
            // ellipse, the rim seen on the front of the drum.
            p.drawArc(QRectF(2.5, 5.5, 11, 3.5), 180 * 16, 180 * 16);
        } else if (key == QLatin1String("print")) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(150, 160, 180));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
        } else if (key == QLatin1String("template")) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 3.5, 13, 9));
            QFont f(QStringLiteral("Sans"));
            f.setPixelSize(6);
            p.setFont(f);
            p.drawText(QRectF(1.5, 3.5, 13, 9), Qt::AlignCenter, QStringLiteral("<<>>"));
        }
        // The painter has to let go of the pixmap before the icon takes it; a pixmap should not be
        // copied while a painter is still active on it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon themedIcon(const QString& theme, const QString& key, QStyle::StandardPixmap fallback, QStyle* style)
{
    // The desktop theme's icon wins when there is one. SP_CustomBase serves as the mark for "no
    // standard picture": with it the key is drawn by drawnIcon, otherwise the style supplies its
    // standard icon and the key is not used.
    if (QIcon::hasThemeIcon(theme)) return QIcon::fromTheme(theme);
    if (fallback == QStyle::SP_CustomBase) return drawnIcon(key);
    return style->standardIcon(fallback);
}

// The design window's frame. It opens maximised, so before its first restore it has no size of its own
// (only the toolkit's small default); the first time it stands restored on the shown window it takes
// the size it opened with, the whole work area. Later restores give back what the user made of it,
// which the frame keeps by itself.
class DesignSubWindow : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class does its own layout first; what follows only decides whether this is the
        // first restore.
        QMdiSubWindow::resizeEvent(event);
        // Resizes while maximised or minimised do not use up the one chance, and after the first
        // restore the frame's size belongs to the user.
        if (m_restoredBefore || !restored()) return;
        if (!window()->isVisible()) return; // laid out before the program is shown
        m_restoredBefore = true;
        // Once the frame has finished its own restore, which lays out the window inside it last.
        QTimer::singleShot(0, this, [this] {
            // The state is checked again because the timer fires after control has returned to the
            // event loop, when the frame may have been maximised once more or taken out of its
            // area. Passing this as the timer's context drops the call if the frame is destroyed
            // before then.
            if (QMdiArea* area = mdiArea(); area && restored()) setGeometry(area->viewport()->rect());
        });
    }

private:
    // Restored means that neither the maximised nor the minimised bit is set; other state bits,
    // such as the active one, do not matter.
    bool restored() const { return !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)); }
    bool m_restoredBefore = false;
};

} // namespace

QString aboutCaption(const QString& mnuAbout, int language)
{
    // For language 1 the name is joined directly, so any blank or apostrophe must already end the
    // mnuAbout text. For other languages a blank is put in: "About" gives "About " followed by the
    // program name.
    return language == 1 ? mnuAbout + AppName() : mnuAbout + QStringLiteral(" ") + AppName();
}

frmMorvelant::frmMorvelant(AppState& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMorvelant"));
    // Qt's catalogue before any window of Qt's own making exists, so that each is made in the language.
    platform::useQtTranslations(m_ctx.Language);
    // Whatever window of the program is kept on top, the dialogs opened from here come up above it.
    platform::keepModalWindowsAboveStayOnTop();
    setCaption(AppName());
    resize(1000, 720);
    mdiArea = new QMdiArea(this);
    setCentralWidget(mdiArea);
    // The menus must be built before the toolbar, because buildToolbar looks up the finished menu
    // items to give them its icons.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // Published last, so code that finds this window through the context finds its menus, toolbar
    // and panels in place.
    m_ctx.mainWindow = this;
}

frmMorvelant::~frmMorvelant()
{
    // Cleared only while it still points here, so that a later main window which has registered
    // itself is not unregistered by the end of this one.
    if (m_ctx.mainWindow == this) m_ctx.mainWindow = nullptr;
}

// ---- building -------------------------------------------------------------------------------------

QMenu* frmMorvelant::addMenu(QMenu* parent, const QString& name, const QString& caption)
{
    // A menu without a parent menu is owned by this window. It joins the menu bar only if its name
    // begins with "mnu", does not end in "Popup" and is not "mnuLayout"; the others are kept to be
    // opened at the mouse pointer. The name therefore decides where a menu appears, and renaming
    // one can move it.
    QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, this);
    if (!parent && name.startsWith(QLatin1String("mnu")) && !name.endsWith(QLatin1String("Popup"))
        && name != QLatin1String("mnuLayout"))
        menuBar()->addMenu(m);
    m->setObjectName(name);
    m_menus.insert(name, m);
    // The menu's own action is registered beside the ordinary items, so that set_language can give
    // a menu its title and other code can enable it through the same lookup by name. Names must be
    // unique, since a second insert replaces the first.
    m_actions.insert(name, m->menuAction());
    return m;
}

QAction* frmMorvelant::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                               std::function<void()> handler)
{
    // Builds one item and registers it under its name, which is also the key for its caption in
    // set_language and its enabled state in updateCommandStates. With a handler the item calls
    // that; without one it passes its name to runCommand, which looks up the callback at the time
    // of the click, so services.commands may be filled after the menus are built.
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    m_actions.insert(name, a);
    // While a run prints, the monitor's Cancel is the only command: the run lets events through once
    // per page, and a command reaching it then would change the design it is printing.
    if (handler) connect(a, &QAction::triggered, this, [this, handler] { if (!m_ctx.PrintInProgress) handler(); });
    else connect(a, &QAction::triggered, this, [this, name] { if (!m_ctx.PrintInProgress) runCommand(name); });
    return a;
}

void frmMorvelant::runCommand(const QString& name)
{
    // The window is brought back before the command runs, since these commands work on the design
    // in it. A name with no entry, or with an empty function behind it, then does nothing more.
    showDesignWindow();
    auto it = services.commands.find(name);
    if (it != services.commands.end() && *it) (*it)();
}

void frmMorvelant::buildMenus()
{
    // Works because Qt's key codes for the letters A to Z equal their upper-case ASCII codes: 'N'
    // is 0x4E and so is Qt::Key_N. The argument must therefore be an upper-case letter.
    const auto ctrl = [](char c) { return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(c)); };
    QMenu* file = addMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("File"));
    // The recent-file items are filled each time the menu is about to open, so a job saved or
    // opened a moment ago is already in the list.
    connect(file, &QMenu::aboutToShow, this, [this] { mnuFile_Click(); });
    addItem(file, QStringLiteral("mnuFileClose"), QStringLiteral("New Job"), ctrl('N'), [this] { mnuFileClose_Click(); });
    addItem(file, QStringLiteral("mnuOpenJob"), QStringLiteral("Open Job"), ctrl('O'), [this] { mnuOpenJob_Click(); });
    file->addSeparator();
    addItem(file, QStringLiteral("mnuSaveJob"), QStringLiteral("Save Job"), ctrl('S'), [this] { mnuSaveJob_Click(); });
    addItem(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save As"), ctrl('A'), [this] { mnuFileSaveAs_Click(); });
    file->addSeparator();
    addItem(file, QStringLiteral("mnuFileOpen"), QStringLiteral("Import Database"), ctrl('D'), [this] { mnuFileOpen_Click(); });
    file->addSeparator();
    // Created without a handler, so a trigger would go to runCommand under this name.
    addItem(file, QStringLiteral("mnuPrintersetup"), QStringLiteral("Printer Setup"))->setVisible(false);
    addItem(file, QStringLiteral("mnuFilePrint"), QStringLiteral("Print"), ctrl('P'), [this] { mnuFilePrint_Click(); });
    file->addSeparator();
    addItem(file, QStringLiteral("mnuPreferences"), QStringLiteral("Preferences"), {}, [this] { mnuPreferences_Click(); });
    file->addSeparator();
    // mnuFile_Click finds the items again by name, from mnuFileRecentFile0 to mnuFileRecentFile4,
    // and uses them without a null check. The number made here must not fall below
    // recentFileSlots().
    QMenu* recent = addMenu(file, QStringLiteral("mnuFileRecent"), QStringLiteral("List of recently open files"));
    // The items show only once the File menu finds a job for them; with no history the list is shut.
    for (int i = 0; i < 5; ++i)
        addItem(recent, QStringLiteral("mnuFileRecentFile%1").arg(i), QStringLiteral(" "), {},
                [this, i] { mnuFileRecentFile_Click(i); })
            ->setVisible(false);
    recent->menuAction()->setEnabled(false);
    file->addSeparator();
    addItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("Exit"), ctrl('X'), [this] { mnuFileExit_Click(); });

    QMenu* add = addMenu(nullptr, QStringLiteral("mnuAdd"), QStringLiteral("Insert"));
    // The items of this menu have no handler. They do something once services.commands holds a
    // callback under the same name; until then updateCommandStates keeps them disabled.
    addItem(add, QStringLiteral("mnuAddRichTextBox"), QStringLiteral("Text Box"), ctrl('T'));
    addItem(add, QStringLiteral("mnuGraphic"), QStringLiteral("Graphic"), ctrl('G'));
    addItem(add, QStringLiteral("mnuBarcodes"), QStringLiteral("Barcodes"), ctrl('B'));
    addItem(add, QStringLiteral("mnuRotateText"), QStringLiteral("Rotated Text"), ctrl('R'));
    addItem(add, QStringLiteral("mnuInsertIndicia"), QStringLiteral("Canadian Postal Indicia"), ctrl('I'));
    addItem(add, QStringLiteral("mnuInsertPermit"), QStringLiteral("US Permit"), ctrl('U'));

    QMenu* view = addMenu(nullptr, QStringLiteral("mnuViewData"), QStringLiteral("View"));
    addItem(view, QStringLiteral("mnuViewDocument"), QStringLiteral("Document"), ctrl('W'), [this] { mnuViewDocument_Click(); })
        ->setVisible(false);
    addItem(view, QStringLiteral("mnuViewDatabase"), QStringLiteral("Database"), ctrl('V'), [this] { mnuViewDatabase_Click(); });
    addItem(view, QStringLiteral("mnuSearch2"), QStringLiteral("Search"), QKeySequence(Qt::Key_F3), [this] { mnuSearch2(); });
    addItem(view, QStringLiteral("mnuGoto"), QStringLiteral("Goto Record"), QKeySequence(Qt::Key_F5), [this] { mnuGoto_Click(); });

    QMenu* env = addMenu(nullptr, QStringLiteral("mnuEnvelopeSize"), QStringLiteral("Envelope Size"));
    addItem(env, QStringLiteral("mnuSelectSize"), QStringLiteral("Select Size"));
    addItem(env, QStringLiteral("mnuCustomSize"), QStringLiteral("Create Custom Size"));
    addItem(env, QStringLiteral("mnuCreateEnvelope"), QStringLiteral("&Create Custom Envelope"))->setVisible(false);

    QMenu* units = addMenu(nullptr, QStringLiteral("mnuUnits"), QStringLiteral("Units"));
    // An action group is exclusive by default, so checking one unit clears the other two.
    // unitCommand relies on this and sets only the mark of the unit it switches to.
    m_unitGroup = new QActionGroup(this);
    for (auto* a : {addItem(units, QStringLiteral("mnuCentimeter"), QStringLiteral("Centimeter"), {}, [this] { mnuCentimeter_Click(); }),
                    addItem(units, QStringLiteral("mnuMillimeter"), QStringLiteral("Millimeter"), {}, [this] { mnuMillimeter_Click(); }),
                    addItem(units, QStringLiteral("mnuInch"), QStringLiteral("Inch"), {}, [this] { mnuInch_Click(); })}) {
        a->setCheckable(true);
        m_unitGroup->addAction(a);
    }

    QMenu* help = addMenu(nullptr, QStringLiteral("mnuHelpAboutold"), QStringLiteral("Help"));
    addItem(help, QStringLiteral("mnuHelpHelp"), QStringLiteral("Help"), {}, [this] { mnuHelpHelp_Click(); });
    addItem(help, QStringLiteral("mnuDownload"), QStringLiteral("Download Updates"), {}, [this] { mnuDownload_Click(); });
    addItem(help, QStringLiteral("mnuHelpAbout"), aboutCaption(QStringLiteral("About"), 0), {}, [this] { mnuHelpAbout_Click(); });

    // From here on the menus stay out of the menu bar and are opened by name through the design
    // window's PopupMenu callback. Their captions are placeholders that set_language replaces
    // where it has a text for the name.
    QMenu* g = addMenu(nullptr, QStringLiteral("mnuGraphicPopup"), QStringLiteral("mnuGraphicPopup"));
    addItem(g, QStringLiteral("mnuScale"), QStringLiteral("Scale"));
    addItem(g, QStringLiteral("mnuNewPicture"), QStringLiteral("Select New Picture"));
    addItem(g, QStringLiteral("mnuDelete"), QStringLiteral("Delete"));

    QMenu* t = addMenu(nullptr, QStringLiteral("mnuTextPopup"), QStringLiteral("mnuTextPopup"));
    addItem(t, QStringLiteral("mnuTextDesignView"), QStringLiteral("Design View"));
    t->addSeparator();
    addItem(t, QStringLiteral("mnuTextFormatter"), QStringLiteral("Formatter"));
    // These six start with their own names as captions and are hidden. They are still registered,
    // so set_language and updateCommandStates reach them like visible items.
    for (const char* hidden : {"mnuTextAddFixedText", "mnuTextAddVariableData", "mnuTextAddNewLine", "mnuTextAddSpace",
                               "mnuTextAddComma", "mnuTextAddPeriod"})
        addItem(t, QString::fromLatin1(hidden), QString::fromLatin1(hidden))->setVisible(false);
    t->addSeparator();
    addItem(t, QStringLiteral("mnuTextFont"), QStringLiteral("Set Font"));
    addItem(t, QStringLiteral("mnuTextCase"), QStringLiteral("Set Case"));
    addItem(t, QStringLiteral("mnuTextAlignment"), QStringLiteral("Set Alignment"));
    t->addSeparator();
    addItem(t, QStringLiteral("mnuTextDeleteUnit"), QStringLiteral("Delete Unit"));
    addItem(t, QStringLiteral("mnuTextDelete"), QStringLiteral("Delete All"));
    t->addSeparator()->setVisible(false);
    addItem(t, QStringLiteral("mnuTextTemplate"), QStringLiteral("Template"))->setVisible(false);

    QMenu* b = addMenu(nullptr, QStringLiteral("mnuBarcodePopup"), QStringLiteral("Barcode Popup"));
    addItem(b, QStringLiteral("mnuBarcodeProperties"), QStringLiteral("Properties"));
    addItem(b, QStringLiteral("mnuBarcodeDelete"), QStringLiteral("Delete"));
    QMenu* gt = addMenu(nullptr, QStringLiteral("mnuGraphicTextPopup"), QStringLiteral("Graphic Text Popup"));
    addItem(gt, QStringLiteral("mnuGraphicTextFont"), QStringLiteral("Set Font"));
    QMenu* p = addMenu(nullptr, QStringLiteral("mnuPermitPopup"), QStringLiteral("Permit Popup"));
    addItem(p, QStringLiteral("mnuPermitProperties"), QStringLiteral("Properties"));
    addItem(p, QStringLiteral("mnuPermitDelete"), QStringLiteral("Delete"));
    QMenu* ind = addMenu(nullptr, QStringLiteral("mnuIndiciaPopup"), QStringLiteral("Indicia Popup"));
    addItem(ind, QStringLiteral("mnuIndiciaProperties"), QStringLiteral("Properties"));
    addItem(ind, QStringLiteral("mnuIndiciaDelete"), QStringLiteral("Delete"));
    QMenu* r = addMenu(nullptr, QStringLiteral("mnuRotateTextPopup"), QStringLiteral("RotateText Popup"));
    addItem(r, QStringLiteral("mnuRotateTextProperties"), QStringLiteral("Properties"));
    addItem(r, QStringLiteral("mnuRotateDelete"), QStringLiteral("Delete"));
    QMenu* l = addMenu(nullptr, QStringLiteral("mnuLayout"), QStringLiteral("mnuLayout"));
    addItem(l, QStringLiteral("mnuTextDesignView2"), QStringLiteral("Design View"));
    addItem(l, QStringLiteral("mnuLayoutProperties"), QStringLiteral("Properties"), {}, [this] { mnuLayoutProperties_Click(); });
}

void frmMorvelant::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    QStyle* s = style();
    // One row per button. A null key stands for a separator, and SP_CustomBase as the fallback
    // means that drawnIcon must know the key.
    struct Button {
        const char* key;
        const char* tip;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    const Button list[] = {
        {"new", "Create a New Job", "document-new", QStyle::SP_FileIcon},
        {"open", "Open a Job", "document-open", QStyle::SP_DialogOpenButton},
        {"save", "Save Job", "document-save", QStyle::SP_DialogSaveButton},
        {"opendb", "Open Database", "x-office-spreadsheet", QStyle::SP_CustomBase},
        {"print", "Print", "document-print", QStyle::SP_CustomBase},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"text", "Insert a Text Box", "insert-text", QStyle::SP_CustomBase},
        {"graphic", "Insert a Graphic ", "insert-image", QStyle::SP_CustomBase},
        {"barcode", "Insert a Barcode", "view-barcode", QStyle::SP_CustomBase},
        {"rotate", "Insert a Rotated Text", "object-rotate-right", QStyle::SP_CustomBase},
        {"permit", "Insert a Permit", "mail-mark-important", QStyle::SP_CustomBase},
        {"help", "Help", "help-contents", QStyle::SP_DialogHelpButton},
        {nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {"template", "View Template", "view-preview", QStyle::SP_CustomBase},
    };
    for (const Button& b : list) {
        if (!b.key) {
            Toolbar1->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction* a = Toolbar1->addAction(themedIcon(QString::fromLatin1(b.theme), key, b.fallback, s), QString::fromLatin1(b.tip));
        a->setToolTip(QString::fromLatin1(b.tip));
        // The key links several places: the object name, the m_toolKeys entry, the branches of
        // Toolbar1_ButtonClick and the tooltips of set_language. A key changed in the table has to
        // change in all of them.
        a->setData(key);
        a->setObjectName(QStringLiteral("Toolbar1_") + key);
        m_toolKeys.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    // The menu items of the same commands show the same pictures.
    const std::pair<const char*, const char*> menuItems[] = {
        {"new", "mnuFileClose"}, {"open", "mnuOpenJob"},        {"save", "mnuSaveJob"},
        {"opendb", "mnuFileOpen"}, {"print", "mnuFilePrint"},    {"text", "mnuAddRichTextBox"},
        {"graphic", "mnuGraphic"}, {"barcode", "mnuBarcodes"},   {"rotate", "mnuRotateText"},
        {"permit", "mnuInsertPermit"}, {"help", "mnuHelpHelp"},
    };
    // The icon is read straight from m_toolKeys, so each key in the pairs above must also be in
    // the button table; a missing one would give a null action here. A missing menu item, by
    // contrast, is skipped.
    for (const auto& [key, name] : menuItems)
        if (QAction* item = action(QString::fromLatin1(name))) item->setIcon(m_toolKeys.value(QString::fromLatin1(key))->icon());
}

void frmMorvelant::buildStatusBar()
{
    const char* keys[] = {"left", "top", "units", "dbstatus", "dbname"};
    for (const char* k : keys) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1_") + QString::fromLatin1(k));
        // The two database panels start at 160 pixels and share the spare width with a stretch of
        // 2 each. The other three keep to their content, at no less than 70 pixels, with a stretch
        // of 0.
        const bool wide = qstrcmp(k, "dbstatus") == 0 || qstrcmp(k, "dbname") == 0;
        label->setMinimumWidth(wide ? 160 : 70);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A long data-file path must not widen the window.
        if (qstrcmp(k, "dbname") == 0) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addWidget(label, wide ? 2 : 0);
        // Stored under the bare key, without the object name's prefix; setStatusPanel and
        // statusPanel look the labels up by it.
        m_panels.insert(QString::fromLatin1(k), label);
    }
    m_panels.value(QStringLiteral("dbstatus"))->setText(QStringLiteral("No Database"));
}

void frmMorvelant::prepareTextPopup(bool templateView)
{
    // This also undoes the last call's work. The lambda below can only switch items off, so
    // without a fresh start an item disabled for one view would stay disabled in the other.
    updateCommandStates(); // an item whose command is not part of the program stays disabled
    auto set = [this](const char* name, bool on) {
        QAction* a = action(QString::fromLatin1(name));
        a->setEnabled(on && a->isEnabled());
    };
    set("mnuTextDesignView", !templateView);
    for (const char* name : {"mnuTextFormatter", "mnuTextAlignment", "mnuTextFont", "mnuTextDelete", "mnuTextDeleteUnit"})
        set(name, templateView);
}

void frmMorvelant::showTextPopup(bool templateView)
{
    // States are settled before exec, which blocks until the menu closes.
    prepareTextPopup(templateView);
    menu(QStringLiteral("mnuTextPopup"))->exec(QCursor::pos());
}

void frmMorvelant::updateCommandStates()
{
    // Enabled state is worked out from which callbacks are present at this moment, not stored
    // anywhere. After the services change it has to be called again; MDIForm_Load and the pop-ups
    // do so. Names that are not registered are skipped.
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = action(QString::fromLatin1(name))) a->setEnabled(on);
    };
    // With no printing object the answer is false, and both the menu item and the toolbar button
    // go grey.
    const bool printRun = m_ctx.printing && m_ctx.printing->printRunAvailable();
    enable("mnuFilePrint", printRun);
    enable("mnuPreferences", static_cast<bool>(services.showPreferences));
    // This item opens the same window as Preferences, so it depends on the same callback.
    enable("mnuLayoutProperties", static_cast<bool>(services.showPreferences));
    enable("mnuHelpHelp", static_cast<bool>(services.showHelp));
    enable("mnuViewDatabase", static_cast<bool>(services.showViewDatabase));
    enable("mnuSearch2", static_cast<bool>(services.showSearch));
    enable("mnuFileOpen", static_cast<bool>(services.openfile));
    enable("mnuSaveJob", static_cast<bool>(services.SaveJob));
    enable("mnuFileSaveAs", static_cast<bool>(services.SaveJob));
    enable("mnuOpenJob", static_cast<bool>(services.loadJob));
    for (const char* name : {"mnuAddRichTextBox", "mnuGraphic", "mnuBarcodes", "mnuRotateText", "mnuInsertIndicia",
                             "mnuInsertPermit", "mnuSelectSize", "mnuCustomSize", "mnuCreateEnvelope", "mnuPrintersetup",
                             "mnuScale", "mnuNewPicture", "mnuDelete", "mnuTextDesignView", "mnuTextFormatter",
                             "mnuTextAddFixedText", "mnuTextAddVariableData", "mnuTextAddNewLine", "mnuTextAddSpace",
                             "mnuTextAddComma", "mnuTextAddPeriod", "mnuTextFont", "mnuTextCase", "mnuTextAlignment",
                             "mnuTextDeleteUnit", "mnuTextDelete", "mnuTextTemplate", "mnuBarcodeProperties",
                             "mnuBarcodeDelete", "mnuGraphicTextFont", "mnuPermitProperties", "mnuPermitDelete",
                             "mnuIndiciaProperties", "mnuIndiciaDelete", "mnuRotateTextProperties", "mnuRotateDelete",
                             "mnuTextDesignView2"})
        enable(name, services.commands.contains(QString::fromLatin1(name)));
    // The toolbar has separate actions, so disabling a menu item does not touch its button and the
    // same conditions are applied again here. The "new" and "template" buttons are not listed, as
    // they call this window's own code and stay enabled.
    auto tool = [this](const char* key, bool on) {
        if (QAction* a = toolButton(QString::fromLatin1(key))) a->setEnabled(on);
    };
    tool("print", printRun);
    tool("help", static_cast<bool>(services.showHelp));
    tool("opendb", static_cast<bool>(services.openfile));
    tool("save", static_cast<bool>(services.SaveJob));
    tool("open", static_cast<bool>(services.loadJob));
    tool("text", services.commands.contains(QStringLiteral("mnuAddRichTextBox")));
    tool("graphic", services.commands.contains(QStringLiteral("mnuGraphic")));
    tool("barcode", services.commands.contains(QStringLiteral("mnuBarcodes")));
    tool("rotate", services.commands.contains(QStringLiteral("mnuRotateText")));
    tool("permit", services.commands.contains(QStringLiteral("mnuInsertPermit")));
}

// ---- the design window --------------------------------------------------------------------------------

frmDocument* frmMorvelant::document()
{
    // Creates the design window on the first call and returns the same one afterwards. The pointer
    // is stored before anything else is set up, so a call to document() made from within Form_Load
    // or a callback gets this window and does not create a second.
    if (m_document) return m_document;
    m_document = new frmDocument(m_ctx);
    m_ctx.designWindow = m_document;
    // The design window reaches back into the program through these callbacks. They must be in
    // place before Form_Load below.
    DesignServices& ds = m_document->services;
    ds.saveJob = [this] { return mnuSaveJob_Click(); };
    ds.resetToNewJob = [this] { resetToNewJob(); };
    // Copied, not forwarded: a callback put into this window's services after the first document()
    // call does not reach the design window. The wiring has to be done before then.
    if (services.ClearDocument) ds.ClearDocument = services.ClearDocument;
    if (services.DocumentHasObjects) ds.DocumentHasObjects = services.DocumentHasObjects;
    if (services.unloadViewDatabase) ds.unloadViewDatabase = services.unloadViewDatabase;
    ds.showGoto = [this] { mnuGoto_Click(); };
    ds.PopupMenu = [this](const QString& name) {
        if (name == QLatin1String("mnuTextPopup")) {
            // The text in the record number box tells the views apart. "Template" means the design
            // itself is shown; a record number means a record is.
            showTextPopup(m_document->txtRecNum() == QLatin1String("Template"));
            return;
        }
        // Other pop-ups have no template or record distinction, so refreshing by callback is
        // enough. An unknown menu name opens nothing.
        updateCommandStates();
        if (QMenu* m = menu(name)) m->exec(QCursor::pos());
    };
    // Inside a text box Ctrl+A, Ctrl+X and Ctrl+V select, cut and paste, whatever the menu binds them to.
    // The boxes answer a right press with the program's own pop-up only, never the text widget's
    // "Copy / Select All" menu on top of it.
    for (QTextEdit* edit : m_document->findChildren<QTextEdit*>()) {
        // findChildren sees the boxes that exist now. A text box created later would get neither
        // this filter nor the menu policy and would have to be given both.
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::PreventContextMenu);
        edit->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    // The frame is made here instead of by the MDI area, so that its first restore gets the size
    // rule of DesignSubWindow.
    auto* frame = new DesignSubWindow;
    frame->setWidget(m_document);
    documentSubWindow = mdiArea->addSubWindow(frame);
    documentSubWindow->setWindowTitle(QStringLiteral("Document"));
    // Without the program's icon file the maximized child shows no toolkit logo in the menu bar.
    const QString iconFile = platform::AppInfo::programFolder() + AppIconFile();
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    documentSubWindow->setWindowIcon(QFile::exists(iconFile) ? QIcon(iconFile) : QIcon(blank));
    // Closing then hides the frame and destroys nothing. m_document and documentSubWindow stay
    // valid after a close, which showDesignWindow depends on when it shows them again.
    documentSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // Runs once the callbacks, the event filters and the frame are in place, because loading the
    // form may use them.
    m_document->Form_Load();
    documentSubWindow->showMaximized();
    return m_document;
}

// The design window lives as long as the program; closed on its own it comes back, redrawn as an
// activation redraws it, at the next command that works on it.
void frmMorvelant::showDesignWindow()
{
    // On the first call document() creates and shows the window, and the test below then ends the
    // work. isHidden asks whether the widget was hidden explicitly, so a window that is not on
    // screen merely because the main window is not shown yet does not count.
    frmDocument* doc = document();
    if (!doc->isHidden() && !documentSubWindow->isHidden()) return;
    // The frame is shown before its content. Both can have been hidden by a close, and a visible
    // child in a hidden frame would still not be seen.
    documentSubWindow->showMaximized();
    doc->setVisible(true);
}

// What the design window's own close leaves after its Yes or No: the program as New Job leaves it.
void frmMorvelant::resetToNewJob()
{
    // requestClose sets this flag around Form_Unload. While the program is ending, no new job is
    // started and the caption and job state are left alone.
    if (m_programClosing) {
        if (services.ClearDocument) services.ClearDocument();
        return;
    }
    // NewDocument is preferred; clearing alone is the fallback when no such callback is wired.
    if (services.NewDocument) services.NewDocument();
    else if (services.ClearDocument) services.ClearDocument();
    setCaption(AppName());
    m_ctx.DocumentState.DocumentOpen = true;
    // An empty name makes the next Save ask for a file, so the new design cannot overwrite the job
    // that was open before.
    m_ctx.DocumentState.JobFileName.clear();
    m_ctx.DocumentState.TemplateMode = true;
    if (m_document) m_document->setTxtRecNum(QStringLiteral("Template"));
}

// ---- start-up, captions, close ---------------------------------------------------------------------

void frmMorvelant::setMousePointer(int pointer)
{
    // The value 11 pushes a wait cursor; any other value takes back the ones pushed here. After
    // two calls with 11 the depth is 2, and a single call with 0 restores both. Counting them
    // means that override cursors set by other code stay on the stack.
    if (pointer == 11) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_cursorDepth;
    } else {
        while (m_cursorDepth > 0) {
            QApplication::restoreOverrideCursor();
            --m_cursorDepth;
        }
    }
}

void frmMorvelant::MDIForm_Load()
{
    // Brings the built window into working order. The captions and enabled states come first, then
    // the stored settings in a fixed order: the printer definition before the units, because the
    // unit switch applies the envelope size, and the units before the new document, because the
    // unit switch creates the design window.
    setMousePointer(11);
    set_language();
    updateCommandStates();
    try {
        setCaption(AppName());
        applyProgramIcon(this);
        Settings settings(m_ctx.registry);
        // The toolbar is visible unless the setting says otherwise, so only the hidden case needs
        // action.
        if (!settings.GetShowToolbar()) Toolbar1->hide();
        if (m_ctx.printing) {
            m_ctx.printing->ReadDefFile(settings.GetPrinterDef());
            // A design window the wiring loaded before the definition was read has its address blocks
            // still unstacked; the unit switch below keeps blocks where they are.
            if (m_document) m_ctx.printing->ApplyEnvelopeSize(true);
        }
        // Text other than the two metric names, an empty setting included, ends in inches. The
        // matching click handler does the work, so the start takes the same path as the user's own
        // choice and writes the setting again.
        const QString units = settings.GetUnits();
        if (units == QLatin1String("CENTIMETERS")) mnuCentimeter_Click();
        else if (units == QLatin1String("MILLIMETERS")) mnuMillimeter_Click();
        else mnuInch_Click();
        // The defaults are put in place before NewDocument, so that the first empty design can
        // start from them.
        if (services.InitDesignDefaults) services.InitDesignDefaults();
        if (services.NewDocument) services.NewDocument();
        m_ctx.DocumentState.DocumentOpen = true;
        const platform::AppVersion v = platform::AppInfo::version();
        settings.SaveVersion(QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
        // The check runs only with a callback to show it and with the setting at "1". The services
        // can supply the date in place of the system's.
        if (services.showCheckUpdates && modINet::GetAutoCheckUpdates(m_ctx.registry) == QLatin1String("1")) {
            const QDate today = services.today ? services.today() : QDate::currentDate();
            const QString todayText = platform::Locale::shortDate(today);
            // Compares the day as short-date text, which limits the check to once a day. The date
            // is stored after the window has been shown, so if showing it raises an error the day
            // does not count as checked.
            if (todayText != modINet::GetLastUpdateCheck(m_ctx.registry)) {
                services.showCheckUpdates();
                modINet::SetLastUpdateCheck(m_ctx.registry, todayText);
            }
        }
        // Country is kept in the member, then used at once. The hiding comes after
        // updateCommandStates, which is no conflict: visibility and enabled state are separate,
        // and a later refresh does not bring these items back.
        Country = settings.GetCountry();
        if (Country == QLatin1String("Europe")) hideForEurope();
    } catch (const VbError& e) {
        designer::ShowError(m_ctx, e, QStringLiteral("MRV:2011"));
    }
    // Outside the try block, so the wait cursor is also removed when a step above failed with a
    // VbError.
    setMousePointer(0);
}

void frmMorvelant::hideForEurope()
{
    // Both ways into the commands are hidden, the menu items and the buttons. Indicia has no
    // toolbar button, hence three names here and two below.
    for (const char* name : {"mnuBarcodes", "mnuInsertIndicia", "mnuInsertPermit"})
        action(QString::fromLatin1(name))->setVisible(false);
    toolButton(QStringLiteral("permit"))->setVisible(false);
    toolButton(QStringLiteral("barcode"))->setVisible(false);
}

void frmMorvelant::set_language()
{
    // Gives the menus, items and tooltips the texts of the current language. It looks everything
    // up by name and keeps nothing, so it can run again after each language change.
    auto& r = m_ctx.res();
    // The program's message boxes and Qt's own dialogs take the same language as its windows, from the
    // start and after every change; a missing catalogue leaves Qt's texts English.
    platform::useQtTranslations(m_ctx.Language);
    platform::retranslateSystemMenu(documentSubWindow);
    try {
        // Changes the tooltip only. The button's text stays the English one from the table, and
        // the key must exist, since the result of the lookup is used directly.
        auto tip = [this](const char* key, const QString& text) { toolButton(QString::fromLatin1(key))->setToolTip(text); };
        tip("new", r.frmMorvelant_toolBar1());
        tip("open", r.frmMorvelant_menu_File_Open_Job());
        tip("save", r.frmMorvelant_menu_File_Save_Job());
        tip("opendb", r.frmMorvelant_menu_File_Import_Database());
        tip("print", r.frmMorvelant_menu_File_Print());
        tip("text", r.frmMorvelant_menu_Insert_Text_Box());
        tip("graphic", r.frmMorvelant_menu_Insert_Graphic());
        tip("barcode", r.frmMorvelant_menu_Insert_Barcodes());
        tip("rotate", r.frmMorvelant_menu_Insert_Rotated_Text());
        tip("permit", r.frmMorvelant_toolBar11());
        tip("help", r.frmMorvelant_menu_Help());
        tip("template", r.frmMorvelant_toolBar14());

        // Sets the title of menus as well as items, because addMenu registers each menu's action
        // under the same kind of name. A name that is not registered is skipped.
        auto cap = [this](const char* name, const QString& text) {
            if (QAction* a = action(QString::fromLatin1(name))) a->setText(text);
        };
        cap("mnuFile", r.frmMorvelant_menu_File());
        cap("mnuFileClose", r.frmMorvelant_menu_File_New_Job());
        cap("mnuOpenJob", r.frmMorvelant_menu_File_Open_Job());
        cap("mnuSaveJob", r.frmMorvelant_menu_File_Save_Job());
        cap("mnuFileSaveAs", r.frmMorvelant_menu_File_SaveAs());
        cap("mnuFileOpen", r.frmMorvelant_menu_File_Import_Database());
        cap("mnuFilePrint", r.frmMorvelant_menu_File_Print());
        cap("mnuPreferences", r.frmMorvelant_menu_File_Preferences());
        cap("mnuFileRecent", r.frmMorvelant_menu_File_List_of_recently_open_files());
        cap("mnuFileExit", r.frmMorvelant_menu_File_Exit());
        cap("mnuAdd", r.frmMorvelant_menu_Insert());
        cap("mnuAddRichTextBox", r.frmMorvelant_menu_Insert_Text_Box());
        cap("mnuGraphic", r.frmMorvelant_menu_Insert_Graphic());
        cap("mnuBarcodes", r.frmMorvelant_menu_Insert_Barcodes());
        cap("mnuRotateText", r.frmMorvelant_menu_Insert_Rotated_Text());
        cap("mnuInsertIndicia", r.frmMorvelant_menu_Insert_Canadian_Indicia());
        cap("mnuInsertPermit", r.frmMorvelant_menu_Insert_US_Permit());
        cap("mnuViewData", r.frmMorvelant_menu_View());
        cap("mnuViewDatabase", r.frmMorvelant_menu_View_Database());
        cap("mnuSearch2", r.frmMorvelant_menu_View_Search());
        cap("mnuEnvelopeSize", r.frmMorvelant_menu_Envelope_Size());
        cap("mnuSelectSize", r.frmMorvelant_menu_Envelope_Size_Select_Size());
        cap("mnuCustomSize", r.frmMorvelant_menu_Envelope_Create_Custom_Size());
        cap("mnuUnits", r.frmMorvelant_menu_Units());
        cap("mnuCentimeter", r.frmMorvelant_menu_Centimeter());
        cap("mnuMillimeter", r.frmMorvelant_menu_Millimeter());
        cap("mnuInch", r.frmMorvelant_menu_Inch());
        cap("mnuHelpAboutold", r.frmMorvelant_menu_Help());
        cap("mnuHelpHelp", r.frmMorvelant_menu_Help());
        cap("mnuDownload", r.frmMorvelant_menu_Help_downloadUpdates());
        // The program name is added here, not in the resource text; aboutCaption knows which
        // languages need a blank before it.
        cap("mnuHelpAbout", aboutCaption(r.mnuAbout(), m_ctx.Language));

        cap("mnuTextDesignView", r.mnuTextDesignView());
        cap("mnuTextFormatter", r.mnuTextFormatter());
        cap("mnuTextAddFixedText", r.mnuTextAddFixedText());
        cap("mnuTextAddVariableData", r.mnuTextAddVariableData());
        cap("mnuTextAddNewLine", r.mnuTextAddNewLine());
        cap("mnuTextAddSpace", r.mnuTextAddSpace());
        cap("mnuTextAddComma", r.mnuTextAddComma());
        cap("mnuTextAddPeriod", r.mnuTextAddPeriod());
        cap("mnuTextFont", r.mnuTextFont());
        cap("mnuTextCase", r.mnuTextCase());
        cap("mnuTextAlignment", r.mnuTextAlignment());
        cap("mnuTextDeleteUnit", r.mnuTextDeleteUnit());
        cap("mnuTextDelete", r.mnuTextDelete());
        cap("mnuTextTemplate", r.mnuTextTemplate());
        cap("mnuBarcodePopup", r.mnuBarcodePopup());
        cap("mnuBarcodeProperties", r.mnuBarcodeProperties());
        cap("mnuBarcodeDelete", r.mnuBarcodeDelete());
        cap("mnuGraphicTextFont", r.mnuGraphicTextFont());
        cap("mnuGraphicTextPopup", r.mnuGraphicTextPopup());
        cap("mnuPermitPopup", r.mnuPermitPopup());
        cap("mnuPermitProperties", r.mnuPermitProperties());
        cap("mnuIndiciaPopup", r.mnuIndiciaPopup());
        cap("mnuRotateTextPopup", r.mnuRotateTextPopup());
        // Several captions are borrowed: the delete items of permit, rotated text and graphic use
        // the barcode's text. A change to that one resource therefore shows in four menus.
        cap("mnuPermitDelete", r.mnuBarcodeDelete());
        cap("mnuRotateDelete", r.mnuBarcodeDelete());
        cap("mnuDelete", r.mnuBarcodeDelete());
        cap("mnuRotateTextProperties", r.mnuBarcodeProperties());
        cap("mnuLayoutProperties", r.mnuPermitProperties());
        cap("mnuTextDesignView2", r.mnuTextDesignView());
        cap("mnuIndiciaDelete", r.frmMorvelant_menu_IndiciaPopUp_delete());
        cap("mnuIndiciaProperties", r.frmMorvelant_menu_IndiciaPopUp_properties());
        cap("mnuScale", r.FRMSCALEGRAPHIC_CAPTION());
        cap("mnuNewPicture", r.STATIC_SELECT_NEW_PICTURE());
    } catch (const VbError& e) {
        // A missing caption must not end the program.
        designer::CommandErrorBox(m_ctx, e.Description);
    }
}

bool frmMorvelant::requestClose()
{
    // Decides whether the program may end; false keeps it open. The design window is asked first,
    // so that a refusal there leaves the other windows, the open print dialog included, untouched.
    if (m_document) {
        // Closed with the program, the design window only clears the design, as its own close did.
        m_programClosing = true;
        const bool closed = m_document->Form_Unload();
        // Reset before the result is looked at. If the user stays, a later close of the design
        // window alone must again leave a new job behind.
        m_programClosing = false;
        if (!closed) return false;
    }
    if (services.unloadOtherWindows) services.unloadOtherWindows();
    // The wired callback has the say on whether anything is on the page. Only without it is the
    // design window asked, and with no design window there is nothing to save.
    const bool objects = services.DocumentHasObjects ? services.DocumentHasObjects()
                                                     : (m_document && m_document->hasObjects());
    if (objects && m_ctx.dialogs) {
        const int answer = m_ctx.dialogs->messageBox(m_ctx.res().SAVEJOBPROMPT(),
                                                     buttons(platform::Msg::YesNo, platform::Msg::Question),
                                                     m_ctx.res().frmMorvelant_menu_File_Save_Job());
        // The question appears only if objects are still there after the design window's own
        // unload. The answer No goes straight on to the end of the program.
        if (answer == platform::Msg::Yes) mnuSaveJob_Click();
    }
    if (m_ctx.printing) m_ctx.printing->unloadPrintDialog();
    return true;
}

bool frmMorvelant::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it matches a key against the shortcuts. Accepting it makes
    // Qt deliver the key to the text box as an ordinary press, so Ctrl+X cuts text there although
    // the File menu binds it to Exit.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QTextEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers are compared as a whole, so Ctrl must be the only one. Ctrl+Shift+A, for
        // example, is not held back from the menu.
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_A || key->key() == Qt::Key_X || key->key() == Qt::Key_V)) {
            event->accept(); // the key goes to the text box instead of the menu
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMorvelant::closeEvent(QCloseEvent* event)
{
    // A run in progress still uses the design and its data, so the close is refused without a
    // question.
    if (m_ctx.PrintInProgress) {
        event->ignore();
        return;
    }
    // All the questions are asked in requestClose; this only passes its answer on to Qt, which
    // keeps the window open when the event is ignored.
    if (requestClose()) event->accept();
    else event->ignore();
}

void frmMorvelant::mnuFileExit_Click()
{
    // Goes through closeEvent, so Exit from the menu gets the same print check and save question
    // as the window's close button.
    close();
}

void frmMorvelant::mnuHelpAbout_Click()
{
    try {
        // A wired callback replaces the built-in box. Otherwise the dialog lives on the stack, and
        // runModal has to return before it is destroyed.
        if (services.showAbout) {
            services.showAbout();
        } else {
            frmAbout about(m_ctx, {}, this);
            about.runModal();
        }
    } catch (const VbError& e) {
        designer::CommandErrorBox(m_ctx, e.Description);
    }
}

void frmMorvelant::Toolbar1_ButtonClick(const QString& key)
{
    // The toolbar actions are not made by addItem and so lack its check for a running print; it is
    // repeated here.
    if (m_ctx.PrintInProgress) return;
    if (key == QLatin1String("open")) mnuOpenJob_Click();
    else if (key == QLatin1String("save")) mnuSaveJob_Click();
    else if (key == QLatin1String("new")) mnuFileClose_Click();
    else if (key == QLatin1String("opendb")) mnuFileOpen_Click();
    else if (key == QLatin1String("print")) mnuFilePrint_Click();
    else if (key == QLatin1String("text")) runCommand(QStringLiteral("mnuAddRichTextBox"));
    else if (key == QLatin1String("graphic")) runCommand(QStringLiteral("mnuGraphic"));
    else if (key == QLatin1String("barcode")) runCommand(QStringLiteral("mnuBarcodes"));
    else if (key == QLatin1String("permit")) runCommand(QStringLiteral("mnuInsertPermit"));
    else if (key == QLatin1String("rotate")) runCommand(QStringLiteral("mnuRotateText"));
    else if (key == QLatin1String("help")) mnuHelpHelp_Click();
    else if (key == QLatin1String("template")) {
        // The window may have been closed on its own, so it is brought back before the template
        // view is selected in it.
        showDesignWindow();
        document()->templateSelected();
    }
}

// ---- status bar ------------------------------------------------------------------------------------

void frmMorvelant::setStatusPanel(const QString& key, const QString& text)
{
    // An unknown key gives a null label and is ignored, so callers need not know which panels
    // exist.
    if (QLabel* l = m_panels.value(key)) l->setText(text);
}

QString frmMorvelant::statusPanel(const QString& key) const
{
    QLabel* l = m_panels.value(key);
    // An unknown key reads as an empty text, the same as a panel that shows nothing.
    return l ? l->text() : QString();
}

// ---- job commands ----------------------------------------------------------------------------------

bool frmMorvelant::AnyDesignObjectVisible()
{
    // Looks through the fixed slots of the page: 12 text boxes, 5 graphics, 3 barcodes, 5 rotated
    // texts, one permit, one indicia and 4 clusters, 31 in all. The first visible one ends the
    // search. These limits must follow the number of objects a page can hold, or New Job would
    // drop an extra one without asking.
    frmDocument* d = document();
    for (int i = 0; i < 12; ++i) if (d->isObjectVisible(ControlKind::rtBox, i)) return true;
    for (int i = 0; i < 5; ++i) if (d->isObjectVisible(ControlKind::pbGraphic, i)) return true;
    for (int i = 0; i < 3; ++i) if (d->isObjectVisible(ControlKind::pBarcode, i)) return true;
    for (int i = 0; i < 5; ++i) if (d->isObjectVisible(ControlKind::pbRotateText, i)) return true;
    if (d->isObjectVisible(ControlKind::pbPermit, 0) || d->isObjectVisible(ControlKind::pbIndicia, 0)) return true;
    for (int i = 0; i < 4; ++i) if (d->isObjectVisible(ControlKind::picCluster, i)) return true;
    return false;
}

void frmMorvelant::mnuFileClose_Click()
{
    showDesignWindow();
    try {
        auto& r = m_ctx.res();
        // The question needs a visible object, an open document and a way to show messages. If one
        // of them is lacking, the new job starts at once.
        if (AnyDesignObjectVisible() && m_ctx.DocumentState.DocumentOpen && m_ctx.dialogs) {
            const int answer = m_ctx.dialogs->messageBox(
                r.FRMMORVELANT_MNUFILECLOSE_CLICK_MSGBOX() + QStringLiteral("\n") + r.UnsavedChangesWillBeLost(),
                buttons(platform::Msg::YesNo, platform::Msg::Question), r.NewJob());
            if (answer == platform::Msg::No) return;
        }
        if (services.NewDocument) services.NewDocument();
        setCaption(AppName());
        m_ctx.DocumentState.DocumentOpen = true;
        // With the name gone, Save asks for a file again and does not write the new design over
        // the previous job.
        m_ctx.DocumentState.JobFileName.clear();
        // Set before displayDocument below, which draws the page according to this mode.
        m_ctx.DocumentState.TemplateMode = true;
        document()->setVisible(true);
        document()->displayDocument();
        document()->update();
    } catch (const VbError&) {
    }
}

bool frmMorvelant::confirmOpenJob()
{
    // True means go on. The wired callback decides whether there is anything to lose, otherwise
    // the design window does. An empty page, or a program without message boxes, goes on without a
    // question.
    const bool objects = services.DocumentHasObjects ? services.DocumentHasObjects() : document()->hasObjects();
    if (!objects || !m_ctx.dialogs) return true;
    auto& r = m_ctx.res();
    const int answer = m_ctx.dialogs->messageBox(r.OPENNEWJOB() + QStringLiteral("\n"),
                                                 buttons(platform::Msg::YesNo, platform::Msg::Question),
                                                 r.frmMorvelant_menu_File_Open_Job());
    // Only an explicit No stops the opening.
    return answer != platform::Msg::No;
}

bool frmMorvelant::openJobFile(const QString& path)
{
    // Returns whether the job was loaded. An error thrown by the reader passes through to the
    // caller, which must then reset the wait cursor itself; the two commands that call this do so
    // in their catch blocks.
    if (!services.loadJob) return false;
    m_lastJobFolder = QFileInfo(path).absolutePath();
    setMousePointer(11);
    // Lets the closed dialog and the wait cursor be painted before the long read. User input is
    // held back, so no click or key can start another command in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The job is read whole and takes the design's place only when all of it was taken: a job that
    // fails leaves the current design, its data, its job name, its view and its caption as they were.
    const bool loaded = services.loadJob(path);
    if (loaded) {
        // A job enters the recent list only after it was read, so a broken file does not push out
        // a good entry.
        Settings(m_ctx.registry).AddRecentFile(path);
        m_ctx.DocumentState.TemplateMode = true;
    }
    document()->setVisible(true);
    setMousePointer(0);
    return loaded;
}

QString frmMorvelant::dialogFolder(DialogKind kind)
{
    // A stored folder counts only when the user chose it: the settings fill it with the program's
    // folder, where users keep no files and may not write.
    auto stored = [this](const char* name) {
        // Yields the stored folder under this setting name, or an empty text if it is unset, or is
        // the install folder or the program's folder. Comparing as QDir objects instead of plain
        // text makes a trailing slash irrelevant.
        Settings settings(m_ctx.registry);
        const QString folder = settings.GetPathSetting(QString::fromLatin1(name));
        if (folder.isEmpty() || QDir(folder) == QDir(settings.GetInstallPath())
            || QDir(folder) == QDir(platform::AppInfo::programFolder()))
            return QString();
        return folder;
    };
    QString named;
    // Data files use their own stored folder. Jobs prefer the folder of the job that is open and
    // turn to the stored one only when the design has no file name yet.
    if (kind == DialogKind::Data) named = stored("DBPath");
    else if (!m_ctx.DocumentState.JobFileName.isEmpty()) named = QFileInfo(m_ctx.DocumentState.JobFileName).absolutePath();
    else named = stored("SavePath");
    // The folder last used in this session is handed along as the second choice. Jobs and data
    // keep separate ones, so importing a list does not move the job dialogs.
    return designmath::dialogStartFolder(named, kind == DialogKind::Data ? m_lastDataFolder : m_lastJobFolder);
}

void frmMorvelant::mnuOpenJob_Click()
{
    showDesignWindow();
    auto& r = m_ctx.res();
    try {
        // Asked before the file dialog, so a user who wants to keep the design does not first pick
        // a file in vain.
        if (!confirmOpenJob()) return;
        if (!m_ctx.dialogs || !services.loadJob) return;
        platform::FileDialogRequest request;
        request.title = r.frmMorvelant_menu_File_Open_Job();
        request.initialFolder = dialogFolder(DialogKind::Job);
        request.filter = jobFilter();
        request.filterIndex = 1;
        const auto choice = m_ctx.dialogs->openFile(request);
        // No choice and an empty path both mean that the dialog was cancelled.
        if (!choice || choice->path.isEmpty()) return;
        // Remembered before the file is examined: even after a wrong pick the next dialog opens
        // where the user was looking.
        m_lastJobFolder = QFileInfo(choice->path).absolutePath();
        // Checked here because a dialog may accept a typed name with another ending. Such a file
        // is reported and not handed to the reader.
        if (!hasJobExtension(choice->path)) {
            modJobs::tellNotAJob(m_ctx, choice->path);
            return;
        }
        openJobFile(choice->path);
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("XMRV:2006"));
        document()->setVisible(true);
        // Needed when loadJob threw, since openJobFile then did not get to its own reset.
        setMousePointer(0);
    }
}

bool frmMorvelant::mnuSaveJob_Click()
{
    // Returns true only when the job was written; the design window gets this result through its
    // saveJob callback. A job with a name is written straight to its file, and one without goes
    // through the dialog.
    if (!m_ctx.DocumentState.JobFileName.isEmpty()) {
        if (!services.SaveJob) return false;
        try {
            // The writer replaces the file only once the new one is complete.
            return services.SaveJob(m_ctx.DocumentState.JobFileName);
        } catch (const VbError& e) {
            designer::CommandErrorBox(m_ctx, e.Description);
            return false;
        }
    }
    return doSaveAs(m_ctx.res().cmdSave());
}

bool frmMorvelant::mnuFileSaveAs_Click()
{
    // The title is chosen here for language 1 and otherwise is English; the rest is shared with
    // the first save of an unnamed job.
    return doSaveAs(m_ctx.Language == 1 ? QStringLiteral("Enregistrer sous") : QStringLiteral("Save As"));
}

bool frmMorvelant::doSaveAs(const QString& title)
{
    // Without a dialog or a writer nothing can be saved, so the answer is false and the design
    // keeps its state.
    if (!m_ctx.dialogs || !services.SaveJob) return false;
    auto& r = m_ctx.res();
    try {
        Settings settings(m_ctx.registry);
        QString folder = dialogFolder(DialogKind::Job);
        QString base = QStringLiteral("Template");
        QString ext = JobFileExt();
        platform::FileDialogRequest request;
        request.title = title;
        request.initialFolder = folder;
        // The suggestion starts from "Template" and is chosen for this folder, to avoid proposing
        // a name that is already taken there.
        request.defaultName = NextFreeFileName(folder, base, ext);
        request.filter = jobFilter();
        request.filterIndex = 1;
        const auto choice = m_ctx.dialogs->saveFile(request);
        if (!choice || choice->path.isEmpty()) return false;
        // The extension is settled first, and from here on only this name is used. The dialog may
        // have returned a name without it, and then its own look at existing files was for a
        // different file.
        const QString name = withJobExtension(choice->path);
        m_lastJobFolder = QFileInfo(name).absolutePath();
        // Tests the final name. If the user typed "letters" and the extension is then added, it is
        // the file with the extension that would be overwritten.
        if (QFileInfo::exists(name)) {
            const int answer = m_ctx.dialogs->messageBox(r.OVERWRITEFILE(), platform::Msg::YesNo,
                                                         r.frmMorvelant_menu_File_Save_Job());
            if (answer != platform::Msg::Yes) return false;
        }
        // The job name, recent list and caption change only after a successful write. After a
        // failure the design still belongs to its former file, and Save goes on writing there.
        if (!services.SaveJob(name)) return false;
        m_ctx.DocumentState.JobFileName = name;
        settings.AddRecentFile(name);
        setCaption(name + QStringLiteral(" - ") + AppName());
        return true;
    } catch (const VbError& e) {
        designer::CommandErrorBox(m_ctx, e.Description);
        return false;
    }
}

void frmMorvelant::mnuFile_Click()
{
    Settings settings(m_ctx.registry);
    bool any = false;
    // Fills the items from the settings each time the File menu opens. Slot i reads the entry
    // "File" followed by i and belongs to the item with the same number.
    for (int i = 0; i < recentFileSlots(); ++i) {
        const QString path = settings.GetRecentFile(QStringLiteral("File%1").arg(i));
        const bool used = !path.trimmed().isEmpty();
        QAction* a = action(QStringLiteral("mnuFileRecentFile%1").arg(i));
        // An unused entry is no item at all, not a blank one that can be clicked.
        a->setData(used ? path : QString());
        // A single ampersand in a menu text marks a shortcut letter and is not shown. Doubling it
        // turns "A&B" into "A&&B", which the menu shows as "A&B". The data set above keeps the
        // real path, and that is what a click opens.
        a->setText(used ? QString(path).replace(QLatin1Char('&'), QLatin1String("&&")) : QStringLiteral(" "));
        a->setVisible(used);
        any = any || used;
    }
    // The submenu can be opened only when at least one slot is in use.
    if (QMenu* recent = menu(QStringLiteral("mnuFileRecent"))) recent->menuAction()->setEnabled(any);
}

void frmMorvelant::mnuFileRecentFile_Click(int index)
{
    showDesignWindow();
    QAction* a = action(QStringLiteral("mnuFileRecentFile%1").arg(index));
    if (!a) return;
    // Taken from the item's data, not its text, since the text has doubled ampersands.
    const QString path = a->data().toString();
    if (path.trimmed().isEmpty()) return;
    // A stale entry must not wipe the current design.
    if (!QFileInfo::exists(path)) {
        if (m_ctx.dialogs)
            m_ctx.dialogs->messageBox(QStringLiteral("File not found") + QStringLiteral("\n") + path, platform::Msg::OKOnly, {});
        return;
    }
    if (!services.loadJob) return;
    try {
        // The file is known to exist and a reader to be present, so the question about losing the
        // design comes only when an opening can follow.
        if (!confirmOpenJob()) return;
        openJobFile(path);
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("XMRV:2006"));
        setMousePointer(0);
    }
    // Reached after success, after a failure and after a No alike: in each case the design window
    // ends up shown and maximised.
    document()->setVisible(true);
    documentSubWindow->showMaximized();
}

QString frmMorvelant::StripFileName(const QString& path)
{
    return designmath::StripFileName(path);
}

QString frmMorvelant::StripPath(const QString& path)
{
    return designmath::StripPath(path);
}

// ---- the merge source --------------------------------------------------------------------------------

void frmMorvelant::closeMergeSource()
{
    // The recordset is closed before the database it was opened on. Each pointer is tested and
    // then reset, so the call is harmless with nothing open or after a half-finished open. The
    // file, table and connection names in the context are not touched; openDBFailed relies on
    // that.
    if (m_ctx.MergeRecordset) {
        m_ctx.MergeRecordset->Close();
        m_ctx.MergeRecordset.reset();
    }
    if (m_ctx.MergeDatabase) {
        m_ctx.MergeDatabase->Close();
        m_ctx.MergeDatabase.reset();
    }
    m_ctx.RecordsetOpen = false;
}

// A file named by the caller (a job) that did not open stays named: a refused password or a failed
// read loses nothing of the job, which writes the name back when saved and asks again when reopened.
// Whatever of it got half open goes, so nothing reads records from it.
void frmMorvelant::openDBFailed()
{
    closeMergeSource();
    setStatusPanel(QStringLiteral("dbstatus"), m_ctx.res().frmMorvelant_statusBar_Panel4());
    setStatusPanel(QStringLiteral("dbname"), QString());
}

namespace {

// Why a data file cannot be a merge source, or nothing when it can be read. Without this check each
// reader fails on it in turn (the text-format dialog on an empty preview, then the copy it makes) with
// errors that do not say what is wrong, and an empty file would quietly replace the source with none.
// A name that names nothing is left to the readers, which say so in their own words.
std::optional<QString> whyUnreadable(const clsResources& r, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    // Only a plain file is opened: a folder is no data, and a pipe would hold the program until
    // something writes into it.
    if (!info.isFile()) return r.frmMorvelant_openDB_NotAFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    char first = 0;
    // Opening a file does not prove that it can be read, so one byte is fetched: -1 is a read
    // error, 0 is an empty file, and 1 is enough to let the readers try.
    const qint64 got = file.read(&first, 1);
    if (got < 0) return file.errorString();
    if (got == 0) return r.frmMorvelant_openDB_Empty();
    return std::nullopt;
}

// The merge source in use, held aside while the user imports another: Cancel in a dialog or a failed
// open puts it back as it was, its current record included; only a new source that opened replaces it.
struct HeldSource {
    // The two pointers are moved in, so while the source is held nothing else owns it and it stays
    // open. The copied names, the text-file layout and the status bar texts must go back together
    // with it, since they describe the same source.
    std::unique_ptr<engine::Database> database;
    std::unique_ptr<engine::Recordset> recordset;
    bool recordsetOpen = false;
    QString fileName, tableName, connect, databaseName, sourcePath, labelDatabasePath;
    ::SchemaRecord schema;
    bool headerRow = false;
    QString status, name;
};

} // namespace

bool frmMorvelant::openDB(QString& path, bool& headerRow)
{
    // Opens a merge source and returns whether it is open. An empty path means that the user
    // chooses, with questions and with the old source kept aside; a given path comes from a job
    // and is opened without dialogs for file or format. headerRow goes both ways: it is the preset
    // for the format dialog and takes its answer.
    auto& r = m_ctx.res();
    // Tells the catch block how far the open got. While this is false, a failure has not harmed
    // the current source and its status texts may stay.
    bool sourceClosed = false;
    std::optional<HeldSource> held;
    // Undoes an interactive import. It reads from held and empties it at the end, so it may run
    // only while held has a value, and only once.
    auto putBack = [&] {
        closeMergeSource(); // whatever of the new source got half open
        m_ctx.MergeDatabase = std::move(held->database);
        m_ctx.MergeRecordset = std::move(held->recordset);
        m_ctx.RecordsetOpen = held->recordsetOpen;
        m_ctx.MergeFileName = held->fileName;
        m_ctx.MergeTableName = held->tableName;
        m_ctx.MergeConnect = held->connect;
        m_ctx.MergeDatabaseName = held->databaseName;
        m_ctx.MergeSourcePath = held->sourcePath;
        m_ctx.LabelDatabasePath = held->labelDatabasePath;
        m_ctx.SchemaRecord = held->schema;
        headerRow = held->headerRow;
        setStatusPanel(QStringLiteral("dbstatus"), held->status);
        setStatusPanel(QStringLiteral("dbname"), held->name);
        held.reset();
    };
    // The counterpart of putBack: the new source has opened, so the old one is closed for good. It
    // does nothing for a job's own source, which is opened without holding anything.
    auto releaseHeld = [&] {
        if (!held) return;
        if (held->recordset) held->recordset->Close();
        if (held->database) held->database->Close();
        held.reset();
    };
    try {
        // The data view goes first, because it shows records of the source that is about to be
        // closed or set aside.
        if (services.unloadViewDatabase) services.unloadViewDatabase();
        const bool interactive = path.isEmpty();
        QString chosen = path;
        int filterIndex = 1;
        if (interactive) {
            if (!m_ctx.dialogs) return false;
            Settings settings(m_ctx.registry);
            platform::FileDialogRequest request;
            request.title = r.frmMorvelant_menu_File_Import_Database();
            request.initialFolder = dialogFolder(DialogKind::Data);
            request.filter = dataFileFilter();
            request.filterIndex = 1;
            const auto choice = m_ctx.dialogs->openFile(request);
            if (!choice || choice->path.isEmpty()) return false;
            chosen = choice->path;
            filterIndex = choice->filterIndex;
            m_lastDataFolder = QFileInfo(chosen).absolutePath();
        }
        // The kind of source is derived from the filter the user picked and the file name. A path
        // named by a job has no such pick, so filter 1 stands in for it.
        const auto source = sourceFor(filterIndex, chosen);
        if (!source) {
            // An ending the program does not read: refuse rather than open the previous kind of source.
            if (m_ctx.dialogs)
                m_ctx.dialogs->messageBox(r.frmMorvelant_openDB_UnknownFileType() + QStringLiteral("\n") + chosen,
                                          buttons(platform::Msg::OKOnly, platform::Msg::Exclamation),
                                          r.frmMorvelant_menu_File_Import_Database());
            return false;
        }
        // Refused before anything is asked or closed: the source in use stays.
        if (const auto why = whyUnreadable(r, chosen)) {
            if (m_ctx.dialogs)
                m_ctx.dialogs->messageBox(r.frmMorvelant_openDB_Unreadable().arg(QDir::toNativeSeparators(chosen), *why),
                                          buttons(platform::Msg::OKOnly, platform::Msg::Exclamation),
                                          r.frmMorvelant_menu_File_Import_Database());
            return false;
        }
        // Only an import by the user is held. For a job the old source belongs to the previous
        // design and is simply closed below.
        if (interactive) {
            held.emplace();
            held->database = std::move(m_ctx.MergeDatabase);
            held->recordset = std::move(m_ctx.MergeRecordset);
            held->recordsetOpen = m_ctx.RecordsetOpen;
            held->fileName = m_ctx.MergeFileName;
            held->tableName = m_ctx.MergeTableName;
            held->connect = m_ctx.MergeConnect;
            held->databaseName = m_ctx.MergeDatabaseName;
            held->sourcePath = m_ctx.MergeSourcePath;
            held->labelDatabasePath = m_ctx.LabelDatabasePath;
            held->schema = m_ctx.SchemaRecord;
            held->headerRow = headerRow;
            held->status = statusPanel(QStringLiteral("dbstatus"));
            held->name = statusPanel(QStringLiteral("dbname"));
            // The moves have left both pointers in the context null, so closeMergeSource below
            // finds nothing and the held source stays open. The flag and names are cleared by
            // hand, because copying did not clear them.
            m_ctx.RecordsetOpen = false;
            m_ctx.MergeFileName.clear();
            m_ctx.MergeTableName.clear();
        }
        closeMergeSource();
        sourceClosed = true;
        m_ctx.MergeFileName = chosen;
        // The layout of an earlier text file would go into the job with this source and make the job
        // read it as that text (a label file's conversion included) when it is opened again.
        if (interactive && !source->isText) {
            m_ctx.SchemaRecord.DELIMITTYPE = 0;
            m_ctx.SchemaRecord.COLWIDTH = std::vector<int16_t>{};
        }

        QString connect = source->connect;
        QString table = source->table;
        // Some sources are opened as a file and others as a location with the file as a table in
        // it; the source description says which. These are starting values that the format dialog
        // can still change.
        QString location = source->location == SourceLocation::File ? chosen : designmath::StripFileName(chosen);
        // The text-format dialog may move a text file it cannot write beside to a temporary folder.
        m_ctx.MergeSourcePath = location;
        // Set before DoSelect runs, because the dialog may store a different folder here, which is
        // read back afterwards.
        m_ctx.MergeDatabaseName = location;
        if (source->isText) {
            if (interactive) {
                bool cancelled = false;
                bool header = headerRow;
                // The callback returns true when the user cancelled and may change all three
                // arguments. Without it there is no one to ask, and the first row is taken as
                // headings.
                if (services.DoSelect) cancelled = services.DoSelect(table, location, header);
                else header = true;
                headerRow = header;
                if (cancelled) {
                    putBack();
                    return false;
                }
                // With this layout the dialog has converted the text into a database of its own:
                // the text connection no longer applies, and the table LABEL is read from
                // LabelDatabasePath.
                if (m_ctx.SchemaRecord.DELIMITTYPE == 5) {
                    connect.clear();
                    table = QStringLiteral("LABEL");
                    location = m_ctx.LabelDatabasePath;
                } else {
                    location = m_ctx.MergeDatabaseName;
                    // The answer is appended to the connection text, so a file with headings ends
                    // in "HDR=yes;" and one without in "HDR=no;".
                    connect += header ? QStringLiteral("HDR=yes;") : QStringLiteral("HDR=no;");
                }
            } else {
                // A job carries its header answer with it, so a reopened job reads the first row
                // as it did when it was made.
                connect += m_ctx.DocumentState.HeaderRow ? QStringLiteral("HDR=yes;") : QStringLiteral("HDR=no;");
            }
        }
        // The final values are stored before openfile runs, so that a later step such as the
        // password callback finds what to open in the context.
        m_ctx.MergeConnect = connect;
        m_ctx.MergeSourcePath = location;
        m_ctx.MergeDatabaseName = location;
        if (services.openfile) services.openfile(location, table, connect);
        // openfile can come back without an exception and without a recordset. An import then
        // returns to the old source; for a job, openDBSucceeded below makes the same check and
        // reports no source.
        if (held && !m_ctx.MergeRecordset) {
            putBack(); // the failure was reported where it happened
            return false;
        }
        // Must come before openDBSucceeded: from here on the new source is in use, and an error
        // raised there must not put the old one back over it.
        releaseHeld();
        return openDBSucceeded();
    } catch (const std::exception& failure) {
        // Every failure ends the open here, a reader's own exception as well as a run-time error.
        const VbError e = asVbError(failure);
        // A wrong or missing password gets a second chance through PassHandler, and if that fails
        // no further message appears. Cancelled and 32768 are passed over in silence as well;
        // other errors are shown.
        if (e.Number == VbErr::InvalidPassword) {
            // A good password opens the source after all; it then counts like any other open.
            if (services.PassHandler && services.PassHandler() && m_ctx.MergeRecordset) {
                releaseHeld();
                return openDBSucceeded();
            }
        } else if (e.Number != VbErr::Cancelled && e.Number != 32768) {
            designer::ShowError(m_ctx, e, r.FRMMORVELANT_OPENDB_STANDARD_ERRORMESSAGE());
        }
        // Three outcomes: an import gets its old source back, a job is left with its file name but
        // no open source, and a failure before anything was closed changes nothing.
        if (held) putBack();
        else if (sourceClosed) openDBFailed();
        return false;
    }
}

// The source counts as open only with a recordset: a cancelled table choice or a driver that failed
// quietly must not leave "Database Open" and a file name in the status bar, nor cost the design its fields.
bool frmMorvelant::openDBSucceeded()
{
    if (!m_ctx.MergeRecordset) {
        openDBFailed();
        return false;
    }
    document()->setVisible(true);
    setStatusPanel(QStringLiteral("dbstatus"), QStringLiteral("Database Open"));
    setStatusPanel(QStringLiteral("dbname"), m_ctx.MergeFileName);
    // Set before any drawing, so the design appears as the template and not as a record of the new
    // data.
    m_ctx.DocumentState.TemplateMode = true;
    // The fields stay as the user made them, whatever these data hold; the user is told once which of
    // them stay empty, rather than finding out from the printed pieces.
    const QStringList missing = services.CheckFieldMarkers ? services.CheckFieldMarkers() : QStringList();
    if (!missing.isEmpty() && m_ctx.dialogs) {
        // Behind the message the design shows its template, not a record of the data it replaced.
        document()->displayDocument();
        QStringList markers;
        // The missing names are shown the way they stand in the design: a field City is listed as
        // <<City>>, one to a line.
        for (const QString& name : missing) markers << QStringLiteral("<<") + name + QStringLiteral(">>");
        m_ctx.dialogs->messageBox(m_ctx.res().frmMorvelant_openDB_FieldsWithoutColumn().arg(markers.join(QLatin1Char('\n'))),
                                  buttons(platform::Msg::OKOnly, platform::Msg::Exclamation), AppName());
    }
    return true;
}

void frmMorvelant::mnuFileOpen_Click()
{
    showDesignWindow();
    // The header answer goes with the job, so reopening it reads the file the same way.
    QString path;
    // HeaderRow is passed by reference, so the answer from the format dialog lands directly in the
    // document state, and a cancelled import has it restored by putBack.
    if (openDB(path, m_ctx.DocumentState.HeaderRow)) {
        document()->displayDocument();
        mnuViewDatabase_Click();
    }
}

void frmMorvelant::mnuViewDatabase_Click()
{
    showDesignWindow();
    if (services.showViewDatabase) services.showViewDatabase();
    // Drawn again after the data view was called, so that the page agrees with the current record
    // and mode once the view has done its work.
    document()->displayDocument();
    document()->update();
    // The keyboard focus goes back to the design window from whatever the data view left it on.
    document()->setFocus();
}

void frmMorvelant::mnuViewDocument_Click()
{
    // Shows the window without the maximising that showDesignWindow does.
    document()->setVisible(true);
}

void frmMorvelant::mnuSearch2()
{
    showDesignWindow();
    if (services.showSearch) services.showSearch();
}

void frmMorvelant::mnuGoto_Click()
{
    showDesignWindow();
    // The dialog is modal and lives on the stack, so the document it refers to by reference
    // outlives it. It moves the shared recordset itself, and nothing has to be read from it after
    // exec.
    frmGoto dialog(m_ctx, *document(), this);
    dialog.exec();
}

// ---- units, help, download, print, preferences ------------------------------------------------------

void frmMorvelant::unitCommand(int scaleMode, const QString& labelText, const QString& panelText,
                               const QString& settingsText, const QString& actionName)
{
    try {
        // Switches the whole program to a unit. The context is changed first because the steps
        // below, the page size among them, may read the mode from there; the window layout comes
        // last, when the page has its new size.
        m_ctx.UnitScaleMode = scaleMode;
        // setChecked does not emit triggered, so marking the item does not start the command a
        // second time. This matters at start, when the command is called without a click on the
        // menu.
        action(actionName)->setChecked(true);
        frmDocument* doc = document();
        doc->lblUnits->setText(labelText);
        setStatusPanel(QStringLiteral("units"), panelText);
        doc->SetScaleMode(scaleMode);
        // The stored text is a fixed English word and not the translated caption, since
        // MDIForm_Load compares it when the program starts again.
        Settings(m_ctx.registry).SaveUnits(settingsText);
        if (m_ctx.printing) m_ctx.printing->ApplyEnvelopeSize(false);
        doc->Form_Resize(); // the page's new size in the window's scroll layout
    } catch (const VbError& e) {
        designer::CommandErrorBox(m_ctx, e.Description);
    }
}

void frmMorvelant::ShowPrinterSetup(bool& accepted)
{
    // Set first, so the caller gets a definite no when there is no printing object to ask.
    accepted = false;
    if (m_ctx.printing) m_ctx.printing->ShowPrinterSetup(accepted);
}

void frmMorvelant::mnuPrintersetup_Click()
{
    document(); // the page it sizes
    if (m_ctx.printing) m_ctx.printing->mnuPrintersetup_Click();
}

void frmMorvelant::mnuInch_Click()
{
    // Three texts for one unit: the short label in the design window, the translated text for the
    // status panel and the fixed word for the settings. A changed settings word would no longer be
    // recognised at the next start.
    unitCommand(Inches, QStringLiteral("In."), m_ctx.res().FRMDOCUMENT_PICTURE2_LBLUNITS(), QStringLiteral("INCHES"),
                QStringLiteral("mnuInch"));
}

void frmMorvelant::mnuCentimeter_Click()
{
    unitCommand(Centimeters, QStringLiteral("cm"), m_ctx.res().frmMorvelant_menu_Centimeter(),
                QStringLiteral("CENTIMETERS"), QStringLiteral("mnuCentimeter"));
}

void frmMorvelant::mnuMillimeter_Click()
{
    unitCommand(Millimeters, QStringLiteral("mm"), m_ctx.res().frmMorvelant_menu_Millimeter(),
                QStringLiteral("MILLIMETERS"), QStringLiteral("mnuMillimeter"));
}

void frmMorvelant::mnuHelpHelp_Click()
{
    if (!services.showHelp) return;
    Settings settings(m_ctx.registry);
    const QString folder = platform::AppInfo::programFolder();
    // The candidates depend on language and country, and the order of the list is the order of
    // preference: the first file found beside the program is shown. If none exists the command
    // ends without opening anything.
    for (const QString& name : helpFileCandidates(settings.GetLanguageNumber(), settings.GetCountry())) {
        const QString path = folder + QStringLiteral("/") + name;
        if (QFileInfo::exists(path)) {
            services.showHelp(path);
            return;
        }
    }
}

void frmMorvelant::mnuDownload_Click()
{
    try {
        Settings settings(m_ctx.registry);
        const QString folder = settings.GetInstallPath();
        const QString program = QStringLiteral("Ardentil");
        // The updater is looked for before it is started, so a missing program gives a message
        // that names it. Starting it needs both the launcher and the dialogs, which are passed on
        // by reference and so must not be null.
        if (QFileInfo::exists(folder + QStringLiteral("/") + program)) {
            if (m_ctx.launcher && m_ctx.dialogs)
                LaunchProgram(folder + QStringLiteral("/"), program, QString(), *m_ctx.launcher, *m_ctx.dialogs);
        } else if (m_ctx.dialogs) {
            m_ctx.dialogs->messageBox(m_ctx.res().FRMMORVELANT_MNUDOWNLOAD_CLICK_MSGBOX() + program,
                                      buttons(platform::Msg::OKOnly, platform::Msg::Critical), QStringLiteral("Download"));
        }
    } catch (const VbError& e) {
        designer::StandardError(m_ctx, e, QStringLiteral("XMRV:2056"));
    }
}

void frmMorvelant::setRunMenusEnabled(bool enabled)
{
    // Disables whole menus by their title actions. Help stays open and only its About item is
    // switched off. The toolbar is not touched; its clicks are stopped by the PrintInProgress test
    // in Toolbar1_ButtonClick.
    for (const char* name : {"mnuFile", "mnuAdd", "mnuViewData", "mnuEnvelopeSize", "mnuUnits"})
        if (QMenu* m = menu(QString::fromLatin1(name))) m->menuAction()->setEnabled(enabled);
    if (QAction* about = action(QStringLiteral("mnuHelpAbout"))) about->setEnabled(enabled);
}

void frmMorvelant::mnuFilePrint_Click()
{
    // Tested again although the menu item is disabled in that case, because the enabled state
    // dates from the last updateCommandStates.
    if (!m_ctx.printing || !m_ctx.printing->printRunAvailable()) return;
    // Asked before the run starts, so a system without a printer gets a plain message and no print
    // dialog.
    if (!m_ctx.printing->printersInstalled()) {
        if (m_ctx.dialogs)
            m_ctx.dialogs->messageBox(m_ctx.res().FRMMORVELANT_MNUFILEPRINT_CLICK_MSGBOX(), platform::Msg::OKOnly, {});
        return;
    }
    m_ctx.printing->startPrint();
}

void frmMorvelant::mnuPreferences_Click()
{
    if (services.showPreferences) services.showPreferences();
}

void frmMorvelant::mnuLayoutProperties_Click()
{
    // The layout menu leads to the same window as Preferences; there is no separate one for the
    // layout.
    if (services.showPreferences) services.showPreferences();
}
