#pragma once
// A wired application state for the job tests: fake windows, scripted dialogs, a temporary folder,
// and a full design with every object kind filled.
#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "document/AppState.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "document/modJobs.h"
#include "platform/Locale.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace jobtest {

// A printer whose settings are plain values; a refused paper size raises like a driver would.
class FakeJobPrinter : public IJobPrinter {
public:
    QString current = QStringLiteral("Office Laser");
    QStringList names{QStringLiteral("Office Laser"), QStringLiteral("Envelope Feeder")};
    int size = 1, orient = 1, bin = 7;
    std::optional<int> quality = 600;
    QList<int> refusedSizes;
    QStringList calls;

    QString deviceName() const override { return current; }
    QStringList deviceNames() const override { return names; }
    void selectPrinter(const QString& name) override
    {
        calls << "selectPrinter(" + name + ")";
        current = name;
    }
    int paperSize() const override { return size; }
    void setPaperSize(int code) override
    {
        calls << QStringLiteral("setPaperSize(%1)").arg(code);
        if (refusedSizes.contains(code)) throw VbError(VbErr::InvalidPropertyValue, "Invalid property value");
        size = code;
    }
    int orientation() const override { return orient; }
    void setOrientation(int code) override { orient = code; }
    int paperBin() const override { return bin; }
    void setPaperBin(int code) override { bin = code; }
    std::optional<int> printQuality() const override { return quality; }
    void setPrintQuality(qint16 code) override { quality = code; }
};

struct Harness {
    AppState state;
    fakes::FakeMainWindow main;
    fakes::FakeDesignWindow design;
    fakes::FakeObjectEditors editors;
    fakes::FakePrinting printing;
    platform::FakeUserDialogs dialogs;
    QTemporaryDir dir;

    Harness()
    {
        state.mainWindow = &main;
        state.designWindow = &design;
        state.objectEditors = &editors;
        state.printing = &printing;
        state.dialogs = &dialogs;
        NewDocument(state);
        dialogs.messages.clear();
        main.calls.clear();
        design.calls.clear();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    bool load(const QString& file, const JobServices& services = {})
    {
        return modJobs::loadJob(state, file, services);
    }
    // Writes bytes to a file in the temporary folder and opens it.
    bool loadBytes(const QByteArray& bytes, const JobServices& services = {})
    {
        const QString file = path("in.mvl");
        testsupport::writeAll(file, bytes);
        return load(file, services);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

// Keeps the locale conventions of one test and restores the system's afterwards.
struct ScopedLocale {
    explicit ScopedLocale(QChar decimal) { platform::Locale::setOverride(decimal); }
    ~ScopedLocale() { platform::Locale::clearOverride(); }
};

inline void addUnit(AppState& s, int n, const QString& text, int type, const QString& font, int size, bool bold = false,
                    int justification = 0)
{
    const int u = s.TextBoxes[n].Units ? int(s.TextBoxes[n].Units->size()) : 0;
    InsertTextUnit(s, text, u, n, type);
    TextUnit& unit = s.TextBoxes[n].Units->at(u);
    unit.FONTNAME = font;
    unit.FONTSIZE = size;
    unit.FONTBOLD = bold;
    unit.JUSTIFICATION = justification;
}

// Every object kind, shown and hidden slots, fonts, a fixed-length merge file with three columns.
inline void fillFullDesign(Harness& h)
{
    AppState& s = h.state;
    fakes::FakeDesignWindow& d = h.design;
    s.MergeFileName = h.path("members.txt");
    s.DocumentState.HeaderRow = true;
    s.EnvelopeWidth = 9.5;
    s.EnvelopeHeight = 4.125;
    s.EnvelopeSize = 3;
    s.PrinterDefFile = h.path("generic.def");
    s.DocumentState.PaperSize = 20;
    s.DocumentState.Orientation = 2;
    s.DocumentState.PaperBin = 4;
    s.DocumentState.PrintQuality = 300;

    for (int n = 0; n < 12; ++n) d.setGeometry(ControlKind::rtBox, n, {0.5 + n * 0.25, 1.0 + n * 0.125, 3.25, 1.25});
    s.TextBoxes[0].TYPE = 100;
    s.TextBoxes[0].BLANKLINE = 2;
    s.TextBoxes[0].UPPERCASE = 1;
    addUnit(s, 0, "<<Name>>", 1, "Arial", 10, true);
    addUnit(s, 0, "\r\n", 2, "Arial", 10);
    addUnit(s, 0, "Dear \"friend\", hello; there", 0, "Times New Roman", 12, false, 2);
    addUnit(s, 0, ",", 3, "Arial", 10);
    d.setObjectVisible(ControlKind::rtBox, 0, true);
    s.TextBoxes[3].TYPE = 100;
    addUnit(s, 3, "Caf\u00e9 \u20ac", 0, "Courier New", 9);
    d.setObjectVisible(ControlKind::rtBox, 3, true);

    QFile pic(h.path("logo.png"));
    pic.open(QIODevice::WriteOnly);
    pic.write("not really a picture");
    pic.close();
    s.GraphicFiles[1] = h.path("logo.png");
    d.loadPicture(1, s.GraphicFiles[1]);
    for (int i = 0; i < 5; ++i) d.setGeometry(ControlKind::pbGraphic, i, {0.25f * i, 0.25, 0.15625, 0.146});
    d.setObjectVisible(ControlKind::pbGraphic, 1, true);

    GraphicTextProps gt;
    gt.Text = "Line one\r\nLine two";
    gt.Font = {"Arial", 10.5, true, false, false, true};
    d.setGraphicText(2, gt);
    d.setGeometry(ControlKind::rtGraphic, 2, {1, 2, 2.5, 0.75});
    d.setObjectVisible(ControlKind::rtGraphic, 2, true);

    s.Barcodes[0] = {"<<Zip>>", "USPSIMBStandard", true, 16, 2, 0};
    d.setGeometry(ControlKind::pBarcode, 0, {1.5, 2.875, 3, 0.25});
    d.setObjectVisible(ControlKind::pBarcode, 0, true);

    s.RotateTexts[4].TEXT = "PRIORITY";
    s.RotateTexts[4].ANGLE = 45.5f;
    s.RotateTexts[4].FONTBOLD = true;
    d.setGeometry(ControlKind::pbRotateText, 4, {7, 1, 0.5, 1.5});
    d.setObjectVisible(ControlKind::pbRotateText, 4, true);

    s.PermitRecord = {"FIRST-CLASS MAIL", "U.S. POSTAGE PAID", "12345", "SPRINGFIELD, IL", "PERMIT NO. 42", "", ""};
    d.setPermitFont({"Arial", 8.5, true, false, false, false});
    d.setGeometry(ControlKind::pbPermit, 0, {7.40625, 0, 1.59375, 0.7604167});
    d.setObjectVisible(ControlKind::pbPermit, 0, true);

    s.IndiciaRecord = {"Lettermail", "1234567", "FR"};
    d.setGeometry(ControlKind::pbIndicia, 0, {7.25, 2, 1.75, 1});

    for (int i = 0; i < 4; ++i) d.setGeometry(ControlKind::picCluster, i, {0, 1.5 + i * 0.5, 9.5, 0.5});

    s.SchemaRecord.DELIMITTYPE = 2;
    s.SchemaRecord.DELIMITER = "";
    s.SchemaRecord.COLWIDTH = std::vector<int16_t>{10, 25, 5, 0};
}

// The rows of a job file's text, split at CR LF (a row holding a line break spans two parts).
inline QStringList physicalLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

} // namespace jobtest
