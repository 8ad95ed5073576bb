#pragma once
// What the foundation, the merge source and the document model need of the windows and services built
// on top of them: the main window, the design window, the object editors and the printing side. The real
// windows implement these; tests use recording fakes (tests/common/FakeWindows.h).
#include <QImage>
#include <QString>

class QTextDocument;

// Current font of new text units (the main window's font dialog); an empty name means none chosen yet.
struct FontAttributes {
    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikethru = false;
    bool FontUnderline = false;
};

// Geometry of a design object, in the design unit, in its container's coordinates.
struct ObjectRect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The design-object controls: every slot exists at all times.
enum class ControlKind { rtBox, rtGraphic, pbGraphic, pBarcode, pbRotateText, pbPermit, pbIndicia, picCluster };
int controlSlots(ControlKind kind); // 12, 5, 5, 3, 5, 1, 1, 4

struct GraphicTextProps {
    QString Text;
    FontAttributes Font;
};

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setMousePointer(int pointer) = 0; // 11 hourglass, 0 default
    virtual void setStatusPanel(const QString& key, const QString& text) = 0; // "dbstatus", "dbname", "units"
    virtual QString statusPanel(const QString& key) const = 0;
    virtual int recentFileSlots() const { return 5; }
    virtual FontAttributes currentFont() const = 0; // dlgCommonDialog's font
    virtual void mnuViewDatabase_Click() = 0;
    virtual void mnuSearch2() = 0;
    // The road into the merge source; True only when a merge recordset is open afterwards.
    virtual bool openDB(QString& path, bool& headerRow) = 0;
    virtual QString StripFileName(const QString& path) = 0;
    virtual void mnuInch_Click() = 0;
    virtual void mnuMillimeter_Click() = 0;
    virtual void mnuCentimeter_Click() = 0;
    virtual void set_language() = 0;
};

class IDesignWindow {
public:
    virtual ~IDesignWindow() = default;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;

    virtual int ScaleMode() const = 0;          // 5 inches, 6 millimetres, 7 centimetres
    virtual double Picture1Width() const = 0;   // envelope face width in the design unit
    virtual double Picture1Height() const = 0;
    virtual float Convert() const = 0;          // length of one twip in the design unit

    virtual ObjectRect geometry(ControlKind kind, int index) const = 0;
    virtual void setGeometry(ControlKind kind, int index, const ObjectRect& rect) = 0;
    virtual bool isObjectVisible(ControlKind kind, int index) const = 0;
    virtual void setObjectVisible(ControlKind kind, int index, bool visible) = 0;
    virtual void eraseObject(ControlKind kind, int index) = 0; // clears the drawing of a picture-box control

    // Text boxes (rtBox 0..11).
    virtual void setRtBoxDocument(int index, const QTextDocument& document) = 0;
    virtual void clearRtBox(int index) = 0;
    virtual QString rtBoxPlainText(int index) const = 0; // line breaks as CR LF, as the original control
    virtual int rtBoxSelStart(int index) const = 0;      // positions count a line break as two characters
    virtual int rtBoxSelLength(int index) const = 0;
    virtual void setRtBoxSelection(int index, int start, int length) = 0;

    // Graphic texts (rtGraphic 0..4), pictures (pbGraphic 0..4), the permit's font.
    virtual GraphicTextProps graphicText(int index) const = 0;
    virtual void setGraphicText(int index, const GraphicTextProps& props) = 0;
    virtual bool hasPicture(int index) const = 0;
    // False when the file cannot be read; the picture already there stays, and pictureError says why.
    virtual bool loadPicture(int index, const QString& path) = 0;
    virtual QString pictureError() const { return {}; }
    virtual void clearPicture(int index) = 0;
    // Puts back a picture taken earlier with pictureImage (a design set aside and restored).
    virtual void setPictureImage(int index, const QImage& image) { (void)index; (void)image; }
    // Clears pbGraphic(index) and paints its picture stretched to the control's size.
    virtual void repaintPicture(int index) { (void)index; }
    virtual FontAttributes permitFont() const = 0;
    virtual void setPermitFont(const FontAttributes& font) = 0;
    // What record printing reads of the controls at the moment it prints: the picture loaded into
    // pbGraphic(index) and the fonts of the barcode and indicia controls.
    virtual QImage pictureImage(int index) const { return {}; }
    virtual FontAttributes barcodeFont(int index) const { return {}; }
    virtual FontAttributes indiciaFont() const { return {}; }

    virtual int ClusterIndex() const = 0;
    virtual QString txtRecNum() const = 0;
    virtual void setTxtRecNum(const QString& caption) = 0;
    virtual void HideHandles() = 0;
    // Empties the LEFT and TOP fields and forgets the object they act on (nothing is selected then).
    virtual void ClearPosition() {}
    virtual void displayDocument() = 0;
    // A print run stepped to another record. The text boxes draw the current record whenever they paint,
    // so the counter names it and the boxes are drawn again; the rest waits for the redraw after the run.
    virtual void showRunRecord() {}
    // The window's sub-window state: 1 minimised, 2 maximised (a print run minimises it meanwhile).
    virtual void setWindowState(int state) { (void)state; }
    virtual void set_language() = 0;
    virtual void setFocus() = 0;

    // Page layout for the envelope size of the printing side: the page's size in the design unit, the
    // grid and rulers redrawn, and the window's scroll layout redone.
    virtual void setPicture1Size(double width, double height) {}
    virtual void DrawGrid() {}
    virtual void DrawRulers() {}
    virtual void Form_Resize() {}
    // The address-cluster blocks' parts: the non-printable band of block 0-3 (its top measured from the
    // top of its block) and the marker lines 0-8 on the page, lengths in the design unit.
    virtual void setNonePrintable(int index, double top, double height, double width)
    {
        (void)index; (void)top; (void)height; (void)width;
    }
    virtual void setNonePrintableVisible(int index, bool visible) { (void)index; (void)visible; }
    virtual void setLine(int index, double top, double width) { (void)index; (void)top; (void)width; }
    virtual void setLineVisible(int index, bool visible) { (void)index; (void)visible; }

    // The eight sizing handles around an object (graphic text on the page, inside its picture), or
    // around a page rectangle in the design unit.
    virtual void DrawResizeHandles(ControlKind kind, int index) { (void)kind; (void)index; }
    virtual void doDrawResizeHandles(double top, double left, double height, double width)
    {
        (void)top; (void)left; (void)height; (void)width;
    }
};

class IObjectEditors {
public:
    virtual ~IObjectEditors() = default;
    virtual void InstallBarcodeFonts() = 0;
    virtual void DrawPermit() = 0;
    virtual void doDisplay(int barcodeIndex) = 0;

    // The property dialogs of the barcode, the permit and the indicia, shown modally. An editor the
    // program does not have yet reports false here; its commands then stay disabled.
    enum class Editor { Barcode, Permit, Indicia };
    virtual bool hasEditor(Editor editor) const { (void)editor; return false; }
    virtual void barcodePopUp(int barcodeIndex) { (void)barcodeIndex; }
    virtual void showPermit() {}
    virtual void showIndicia() {}
};

// The eleven values a print run is started with (setPrinterOptions), in their order; the engine
// changes some of them as it runs, so they are passed by reference.
struct PrintRunRequest {
    qint16 PrintMode = 201;       // 201 the records, 202 the template once, 203-205 overlays
    bool ReverseOrder = false;    // last record of the range first
    bool PausePrint = false;      // pause at mail bag or bundle boundaries
    qint32 Copies = 1;
    qint32 FirstRecord = 0;       // 1-based
    qint32 LastRecord = 0;
    bool PauseAfterMatch = false; // pause after a run of matching records instead of before it
    bool PauseNow = false;        // working flag: pause before the next page
    bool PausePending = false;    // working flag: a matching run has started
    bool PurgePrint = false;      // a purge page before the first record
    bool PurgeAfterPause = false; // a purge page after every pause
};

// The printer and paper of the stored settings, as the design window's load hands them over; sizes in
// twips. Paper size 256 is a user-defined size (width and height apply).
struct StoredPrinterSetup {
    QString PrinterName;
    qint32 PaperSize = 0, Orientation = 0, PaperBin = 0, PrintQuality = 0;
    double PaperWidth = 0, PaperHeight = 0;
};

// The current printer's page as the printer setup left it; sizes in twips.
struct PrinterPage {
    QString DeviceName;
    qint32 PaperSize = 0, Orientation = 0, PaperBin = 0; // paper 256: a user-defined size
    double Width = 0, Height = 0;
    bool hasPrintQuality = false; // some printers have no print quality value
    qint32 PrintQuality = 0;
};

// The one road from the windows to printing.
class IPrinting {
public:
    virtual ~IPrinting() = default;
    virtual bool printersInstalled() const = 0;
    virtual void ReadDefFile(const QString& path) = 0;
    // Takes the envelope size from DocumentState into the design; Restack lays the address clusters
    // out again.
    virtual void ApplyEnvelopeSize(bool Restack) = 0;
    // Printer setup: the print-setup dialog, its choice applied to the current printer and DocumentState;
    // accepted is false after Cancel or a reported failure.
    virtual void ShowPrinterSetup(bool& accepted) { accepted = false; }
    // The printer-setup command: the setup, then the printer's page as the envelope.
    virtual void mnuPrintersetup_Click() {}
    // The modal paper setup; true when its OK applied a size.
    virtual bool ShowPaperSetup() { return false; }
    // Asks for the envelope's width and height and applies them.
    virtual void SetCustomSize() {}
    // The current printer as a setup left it (its PaperSize, Width and Height among the rest); empty
    // without a printer.
    virtual PrinterPage currentPrinterPage() const { return {}; }
    // Whether a print run can be started at all (Print and Print Current are enabled only then).
    virtual bool printRunAvailable() const { return false; }
    // The Print command: checks, options, print dialog, then the run.
    virtual void startPrint() {}
    // The print dialog goes when the program ends.
    virtual void unloadPrintDialog() {}
    // Makes the stored printer current (when installed) and applies the paper values as far as the
    // driver takes them; raises VbError 484 when the system has no printer at all.
    virtual void selectStoredPrinter(const StoredPrinterSetup& setup) { (void)setup; }
    // Starts a print run (the print monitor) with these options.
    virtual void setPrinterOptions(PrintRunRequest& request) { (void)request; }
};
