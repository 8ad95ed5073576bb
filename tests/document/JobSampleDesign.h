#pragma once
// A full design for the job tests and the job benchmark: every object kind, shown and hidden slots,
// fonts, text with quotes, separators and characters outside ASCII, and a fixed-length merge file with
// three columns. No test framework here, so the benchmark can use it too.
#include "document/AppState.h"
#include "document/TextUnits.h"
#include "platform/UserDialogs.h"
#include "tests/common/FakeWindows.h"

#include <QFile>
#include <QString>

namespace jobtest {

// An application state wired to the recording windows and the scripted dialogs.
struct WiredDesign {
    AppState state;
    fakes::FakeMainWindow main;
    fakes::FakeDesignWindow design;
    fakes::FakeObjectEditors editors;
    fakes::FakePrinting printing;
    platform::FakeUserDialogs dialogs;

    WiredDesign()
    {
        state.mainWindow = &main;
        state.designWindow = &design;
        state.objectEditors = &editors;
        state.printing = &printing;
        state.dialogs = &dialogs;
    }
    WiredDesign(const WiredDesign&) = delete;
    WiredDesign& operator=(const WiredDesign&) = delete;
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
inline void fillFullDesign(AppState& s, fakes::FakeDesignWindow& d, const QString& folder)
{
    const auto path = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    s.MergeFileName = path("members.txt");
    s.DocumentState.HeaderRow = true;
    s.EnvelopeWidth = 9.5;
    s.EnvelopeHeight = 4.13; // no exact binary value: must still come back as written
    s.EnvelopeSize = 3;
    s.PrinterDefFile = path("generic.def");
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

    QFile pic(path("logo.png"));
    pic.open(QIODevice::WriteOnly);
    pic.write("not really a picture");
    pic.close();
    s.GraphicFiles[1] = path("logo.png");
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

} // namespace jobtest
